#include "ScheduleReport.h"

#include "DayHeading.h"
#include "ReportPages.h"
#include "common/LineBreaks.h"
#include "store/Dates.h"
#include "ui/JapaneseFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

namespace report {

namespace {

const QString fullWidthBlank = QStringLiteral("　");
const QColor labelBackground(0xee, 0xf1, 0xf6);
const QColor frameColour(0x8a, 0x94, 0xa6);
const QColor headingColour(0x1c, 0x3f, 0x78);

// The report is laid out in points and scaled to the device it is painted on.
constexpr qreal LAYOUT_DPI = 72;
constexpr qreal PAGE_MARGIN = 2 / 2.54 * LAYOUT_DPI; // 2 cm

QFont reportFont(qreal pointSize = 10, bool bold = false) {
    QFont font;
    font.setFamilies(ui::proportionalGothicFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QString dayText(const QDate& date) {
    return dayHeading(date);
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("－") : text;
}

QTextCharFormat textFormat(qreal pointSize = 10, bool bold = false,
                           const QColor& colour = Qt::black) {
    QTextCharFormat format;
    format.setFont(reportFont(pointSize, bold));
    format.setForeground(colour);
    return format;
}

// A paragraph at the cursor: in the empty block a frame leaves behind it, or in a new block.
void insertParagraph(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
                     QTextBlockFormat block = {}) {
    if (cursor.block().length() <= 1) {
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(format);
    } else {
        cursor.insertBlock(block, format);
    }
    cursor.insertText(text, format);
}

void insertTitle(QTextCursor& cursor, qsizetype count, const QString& range) {
    QTextBlockFormat first;
    first.setBottomMargin(6);
    cursor.setBlockFormat(first);
    cursor.insertText(QStringLiteral("ミルテ手帳") + fullWidthBlank +
                          QStringLiteral("スケジュール一覧"),
                      textFormat(18, true, headingColour));
    QTextBlockFormat line;
    line.setBottomMargin(6);
    line.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, 100));
    insertParagraph(cursor,
                    range + fullWidthBlank + fullWidthBlank + QStringLiteral("%1件").arg(count) +
                        fullWidthBlank + fullWidthBlank + QStringLiteral("作成日：") +
                        store::dates::longTextWithWeekday(QDate::currentDate()),
                    textFormat(), line);
}

void insertDayHeading(QTextCursor& cursor, const QDate& date) {
    QTextBlockFormat heading;
    heading.setTopMargin(10);
    heading.setBottomMargin(4);
    heading.setProperty(DAY_HEADING_PROPERTY, true);
    insertParagraph(cursor, dayText(date), textFormat(13, true, headingColour), heading);
}

void setCell(QTextTable* table, int row, int column, const QString& text,
             const QTextCharFormat& format, bool label) {
    QTextTableCell cell = table->cellAt(row, column);
    if (label) {
        QTextCharFormat background = cell.format();
        background.setBackground(labelBackground);
        cell.setFormat(background);
    }
    QTextCursor at = cell.firstCursorPosition();
    at.insertText(text, format);
}

// One entry: a frame with its title and keys in a small table and its whole text below, the
// text's blanks and line breaks kept as written.
void insertEntry(QTextCursor& cursor, const ScheduleEntry& entry) {
    QTextFrameFormat box;
    box.setBorder(0.75);
    box.setBorderBrush(frameColour);
    box.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    box.setPadding(4);
    box.setTopMargin(2);
    box.setBottomMargin(8);
    box.setProperty(CONTINUED_LABEL_PROPERTY, dayText(entry.date) + fullWidthBlank +
                                                  orDash(entry.title) + QStringLiteral("（続き）"));
    QTextFrame* frame = cursor.insertFrame(box);

    QTextTableFormat grid;
    grid.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    grid.setBorder(0);
    grid.setCellPadding(3);
    grid.setCellSpacing(0);
    grid.setBottomMargin(4);
    grid.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 16),
                                    QTextLength(QTextLength::PercentageLength, 34),
                                    QTextLength(QTextLength::PercentageLength, 16),
                                    QTextLength(QTextLength::PercentageLength, 34)});
    QTextTable* table = cursor.insertTable(2, 4, grid);
    table->mergeCells(0, 1, 1, 3);
    const QTextCharFormat plain = textFormat();
    setCell(table, 0, 0, QStringLiteral("タイトル"), plain, true);
    setCell(table, 0, 1, orDash(entry.title), textFormat(10, true), false);
    setCell(table, 1, 0, QStringLiteral("検索キー１"), plain, true);
    setCell(table, 1, 1, orDash(entry.key1), plain, false);
    setCell(table, 1, 2, QStringLiteral("検索キー２"), plain, true);
    setCell(table, 1, 3, orDash(entry.key2), plain, false);

    cursor = frame->lastCursorPosition();
    cursor.setCharFormat(plain);
    cursor.insertText(
        entry.text.isEmpty() ? QStringLiteral("（本文なし）") : common::withLineFeeds(entry.text), plain);
    // The block a frame leaves behind it keeps only a hair of space between two entries.
    cursor = cursor.document()->rootFrame()->lastCursorPosition();
    cursor.setBlockCharFormat(textFormat(1));
}

// A copy of the report laid out as one long page of the text width of `device`'s pages, in
// points; a fixed-resolution image serves as its layout device, so the layout does not depend
// on the screen.
struct LaidOutReport {
    QImage layoutDevice{1, 1, QImage::Format_RGB32};
    std::unique_ptr<QTextDocument> document;
    qreal scale = 1; // device pixels per point
    QSizeF textArea; // in points
};

void layOut(LaidOutReport& laidOut, const QTextDocument& report, const QPaintDevice& device) {
    laidOut.layoutDevice.setDotsPerMeterX(qRound(LAYOUT_DPI / 0.0254));
    laidOut.layoutDevice.setDotsPerMeterY(qRound(LAYOUT_DPI / 0.0254));
    laidOut.document.reset(report.clone());
    laidOut.document->documentLayout()->setPaintDevice(&laidOut.layoutDevice);
    laidOut.document->setUseDesignMetrics(true);
    laidOut.document->setDocumentMargin(0);
    laidOut.scale = device.logicalDpiY() / LAYOUT_DPI;
    laidOut.textArea = QSizeF(device.width() / laidOut.scale - 2 * PAGE_MARGIN,
                              device.height() / laidOut.scale - 2 * PAGE_MARGIN);
    laidOut.document->setTextWidth(laidOut.textArea.width());
}

// The font of a line the report paints itself, on a painter scaled to points.
QFont paintedFont(int pointSize, bool bold = false) {
    QFont font = reportFont(pointSize, bold);
    font.setPixelSize(pointSize);
    return font;
}

qreal continuedLineHeight() {
    return QFontMetricsF(paintedFont(10, true)).height() * 1.8;
}

} // namespace

QPageLayout reportPageLayout() {
    // The page margins are the report's own (2 cm, with the page number in the lower one).
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString rangeText(const std::optional<DayRange>& days) {
    if (!days)
        return QStringLiteral("すべての予定");
    return store::dates::longTextWithWeekday(days->first) + QStringLiteral("～") +
           store::dates::longTextWithWeekday(days->last);
}

std::unique_ptr<QTextDocument> buildReport(const QVector<ScheduleEntry>& entries,
                                           const QString& range) {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(reportFont());
    QTextCursor cursor(document.get());
    insertTitle(cursor, entries.size(), range);
    if (entries.isEmpty())
        insertParagraph(cursor, QStringLiteral("該当する予定はありません。"), textFormat());
    // One heading per day, with that day's entries beneath it.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].date != entries[i - 1].date)
            insertDayHeading(cursor, entries[i].date);
        insertEntry(cursor, entries[i]);
    }
    return document;
}

void paintReport(const QTextDocument& report, QPagedPaintDevice* device) {
    LaidOutReport laidOut;
    layOut(laidOut, report, *device);
    const qreal continuedHeight = continuedLineHeight();
    const std::vector<PageSlice> pages =
        pageSlices(*laidOut.document, laidOut.textArea.height(), continuedHeight);

    QPainter painter(device);
    painter.scale(laidOut.scale, laidOut.scale);
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageSlice& page = pages[i];
        if (i > 0)
            device->newPage();
        painter.save();
        painter.translate(PAGE_MARGIN, PAGE_MARGIN);
        qreal top = 0;
        if (!page.continued.isEmpty()) {
            painter.setFont(paintedFont(10, true));
            painter.setPen(headingColour);
            painter.drawText(QRectF(0, 0, laidOut.textArea.width(), continuedHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, page.continued);
            top = continuedHeight;
        }
        painter.translate(0, top - page.top);
        const QRectF slice(-PAGE_MARGIN, page.top, laidOut.textArea.width() + 2 * PAGE_MARGIN,
                           page.bottom - page.top);
        painter.setClipRect(slice);
        // The lines that only touch the slice's edges belong to the neighbouring pages: they
        // are not drawn here at all, so that the file holds each line once.
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice.adjusted(0, 0.5, 0, -0.5);
        laidOut.document->documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(paintedFont(9));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, laidOut.textArea.height() + PAGE_MARGIN,
                                laidOut.textArea.width() + 2 * PAGE_MARGIN, PAGE_MARGIN / 2),
                         Qt::AlignCenter, QStringLiteral("%1 / %2").arg(i + 1).arg(pages.size()));
    }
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
