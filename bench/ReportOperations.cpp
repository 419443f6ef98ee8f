#include "ReportOperations.h"

#include "CalendarTurns.h"
#include "Measure.h"
#include "Table.h"

#include "DayBox.h"
#include "EntryExport.h"
#include "ScheduleEntries.h"
#include "WordSearch.h"
#include "store/Database.h"
#include "store/ScheduleTable.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace bench {

namespace {

// A title of one in three hundred and a word of the texts: a search for a name or a subject
// among years of entries. Both are ASCII digits and kanji, so LIKE finds the same records.
const QString searchedWords = QStringLiteral("件名123 健康診断");

qint64 rawLikeSearch(const QString& path, const QString& password, const QStringList& words) {
    store::OpenMode mode;
    mode.readOnly = true;
    const auto db = store::Database::open(path, password, mode);
    const QString anyColumn =
        QStringLiteral("(タイトル LIKE ?%1 OR 検索キー１ LIKE ?%1 OR 検索キー２ LIKE ?%1 OR "
                       "スケジュール LIKE ?%1)");
    QStringList conditions;
    QVariantList values;
    for (int i = 0; i < words.size(); ++i) {
        conditions.append(anyColumn.arg(i + 1));
        values.append(QLatin1Char('%') + words[i] + QLatin1Char('%'));
    }
    store::Statement query = db->prepare(QStringLiteral("SELECT * FROM スケジュール帳 WHERE ") +
                                         conditions.join(QStringLiteral(" AND ")));
    query.bindAll(values);
    qint64 found = 0;
    while (query.step()) {
        query.column(5); // the record's text is read, as the search reads it
        ++found;
    }
    return found;
}

} // namespace

ReportOperations::ReportOperations(QString databasePath, QString password, int runs)
    : databasePath_(std::move(databasePath)), password_(std::move(password)), runs_(runs) {}

void ReportOperations::measureSearch(Table& table) {
    const QList<QByteArray> words = report::searchWords(searchedWords);
    QVector<double> program, raw;
    qint64 programFound = 0, rawFound = 0;
    for (int run = 0; run < runs_; ++run) {
        program.append(timeMs([&] {
            programFound =
                report::searchEntries(databasePath_, password_, words, std::nullopt)->size();
        }));
        raw.append(timeMs(
            [&] { rawFound = rawLikeSearch(databasePath_, password_, searchedWords.split(' ')); }));
    }
    std::printf("word search \"%s\": %lld records found (LIKE: %lld)\n", qPrintable(searchedWords),
                programFound, rawFound);
    table.add(QStringLiteral("語句検索（二語）"), program, raw);
}

void ReportOperations::measureExport(Table& table, const QString& workDir) {
    const QVector<report::ScheduleEntry> entries = report::readEntries(databasePath_, password_);
    const struct {
        QString name;
        report::ExportOptions options;
        QString file;
    } formats[] = {
        {QStringLiteral("書き出し CSV"), {report::ExportFormat::Csv, false}, "export.csv"},
        {QStringLiteral("書き出し CSV（CP932）"),
         {report::ExportFormat::Csv, true},
         "export-932.csv"},
        {QStringLiteral("書き出し iCalendar"), {report::ExportFormat::Calendar}, "export.ics"},
        {QStringLiteral("書き出し テキスト"), {report::ExportFormat::Text}, "export.txt"},
    };
    for (const auto& format : formats) {
        const QString path = workDir + QLatin1Char('/') + format.file;
        QVector<double> times;
        for (int run = 0; run < runs_; ++run)
            times.append(timeMs([&] { report::exportEntries(entries, path, format.options); }));
        const double ms = median(times);
        const double megabytes = QFileInfo(path).size() / 1048576.0;
        std::printf("%s: %lld records, %.1f MB in %.0f ms: %.0f records/s, %.1f MB/s\n",
                    qPrintable(format.name), qint64(entries.size()), megabytes, ms,
                    entries.size() / (ms / 1000), megabytes / (ms / 1000));
        table.add(format.name, times);
        QFile::remove(path);
    }
}

void ReportOperations::measureRangeCalendar(Table& table) {
    const QDate month(2010, 1, 1);
    report::DayBox box(
        month, [this] { return report::openReadOnly(databasePath_, password_); }, nullptr);
    box.show();
    const auto openCalendar = [&box] {
        box.actions().constFirst()->trigger();
        QApplication::processEvents();
        return box.findChild<QCalendarWidget*>();
    };
    QVector<double> open, openRaw;
    for (int run = 0; run < runs_; ++run) {
        QCalendarWidget* calendar = nullptr;
        open.append(timeMs([&] { calendar = openCalendar(); }));
        openRaw.append(timeMs([&] {
            const auto db = report::openReadOnly(databasePath_, password_);
            store::schedule::daysWithEntries(*db, month, month.addDays(month.daysInMonth() - 1));
        }));
        calendar->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    table.add(QStringLiteral("印刷範囲カレンダーを開く"), open, openRaw);
    const auto raw = report::openReadOnly(databasePath_, password_);
    measureMonthTurns(table, QStringLiteral("印刷範囲カレンダー月送り"), openCalendar(), *raw,
                      runs_);
}

} // namespace bench
