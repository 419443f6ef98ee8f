#include "ScheduleReport.h"

#include "common/LineBreaks.h"
#include "store/Dates.h"
#include "ui/JapaneseFonts.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>

namespace report {

namespace {

const QString fullWidthBlank = QStringLiteral("　");

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// A multi-line text with its line breaks (CR LF, CR or LF) kept.
QString multiLine(const QString& text) {
    return escaped(common::withLineFeeds(text));
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("－") : escaped(text);
}

QString dayHeading(const QDate& date) {
    return date.isValid() ? store::dates::longText(date) : QStringLiteral("日付なし");
}

QString entryHtml(const ScheduleEntry& entry) {
    const QString label = QStringLiteral("<td width=\"16%\" nowrap bgcolor=\"#eef1f6\">%1</td>");
    const QString value = QStringLiteral("<td width=\"34%\">%1</td>");
    QString html = QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                                  "cellpadding=\"4\" style=\"border-color:#8a94a6; "
                                  "border-style:solid; margin-bottom:8px\">");
    html += QStringLiteral("<tr>") + label.arg(QStringLiteral("日付")) +
            value.arg(dayHeading(entry.date)) + label.arg(QStringLiteral("タイトル")) +
            value.arg(QStringLiteral("<b>") + orDash(entry.title) + QStringLiteral("</b>")) +
            QStringLiteral("</tr>");
    html += QStringLiteral("<tr>") + label.arg(QStringLiteral("検索キー１")) +
            value.arg(orDash(entry.key1)) + label.arg(QStringLiteral("検索キー２")) +
            value.arg(orDash(entry.key2)) + QStringLiteral("</tr>");
    html += QStringLiteral("<tr><td colspan=\"4\">") +
            (entry.text.isEmpty() ? QStringLiteral("（本文なし）") : multiLine(entry.text)) +
            QStringLiteral("</td></tr></table>");
    return html;
}

} // namespace

QPageLayout reportPageLayout() {
    // The page margins are the report's own (2 cm, with the page number in the lower one).
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString rangeText(const std::optional<DayRange>& days) {
    if (!days)
        return QStringLiteral("すべての予定");
    return store::dates::longText(days->first) + QStringLiteral("～") +
           store::dates::longText(days->last);
}

std::unique_ptr<QTextDocument> buildReport(const QVector<ScheduleEntry>& entries,
                                           const QString& range) {
    // The records' texts are printed as written: blanks (full-width ones too) and line
    // breaks are kept, not folded as HTML would fold them.
    QString html = QStringLiteral("<html><body style=\"white-space: pre-wrap\">");
    html +=
        QStringLiteral("<h1>ミルテ手帳") + fullWidthBlank + QStringLiteral("スケジュール一覧</h1>");
    html += QStringLiteral("<p>") + escaped(range) + fullWidthBlank + fullWidthBlank +
            QStringLiteral("%1件").arg(entries.size()) + fullWidthBlank + fullWidthBlank +
            QStringLiteral("作成日：") + store::dates::longText(QDate::currentDate()) +
            QStringLiteral("</p><hr/>");
    if (entries.isEmpty())
        html += QStringLiteral("<p>該当する予定はありません。</p>");
    QDate shownDay;
    bool first = true;
    for (const ScheduleEntry& entry : entries) {
        // A heading for each day, followed by the day's records.
        if (first || entry.date != shownDay) {
            html += QStringLiteral("<h2>") + dayHeading(entry.date) + QStringLiteral("</h2>");
            shownDay = entry.date;
            first = false;
        }
        html += entryHtml(entry);
    }
    html += QStringLiteral("</body></html>");

    auto document = std::make_unique<QTextDocument>();
    QFont font;
    font.setFamilies(ui::proportionalGothicFamilies());
    font.setPointSizeF(10);
    document->setDefaultFont(font);
    document->setHtml(html);
    return document;
}

void paintReport(const QTextDocument& report, QPagedPaintDevice* device) {
    // Printing lays a copy of the document out on the device's pages and numbers them.
    report.print(device);
}

bool saveReportPdf(const QTextDocument& report, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QPdfWriter pdf(&file);
    pdf.setTitle(QStringLiteral("ミルテ手帳 スケジュール一覧"));
    pdf.setCreator(QStringLiteral("RUVEVADE"));
    pdf.setPageLayout(reportPageLayout());
    paintReport(report, &pdf);
    return file.error() == QFileDevice::NoError;
}

} // namespace report
