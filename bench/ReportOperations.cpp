#include "ReportOperations.h"

#include "Measure.h"
#include "Table.h"

#include "EntryExport.h"
#include "PageView.h"
#include "PagedReport.h"
#include "ReportOutput.h"
#include "ReportWindow.h"
#include "ScheduleEntries.h"
#include "WordSearch.h"
#include "store/Database.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <functional>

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

// Reads the records with the given IDs, one by one, as the report reads those of a page.
void rawRecordsById(store::Database& db, const std::vector<qint64>& ids, size_t from,
                    size_t count) {
    store::Statement query =
        db.prepare(QStringLiteral("SELECT * FROM スケジュール帳 WHERE ID = ?"));
    for (size_t i = from; i < qMin(ids.size(), from + count); ++i) {
        query.reset();
        query.bind(1, ids[i]);
        query.step();
        query.column(5);
    }
}

// The IDs of every record in the report's order, as SQLite reads them from the date's index.
std::vector<qint64> rawIdsInOrder(store::Database& db) {
    std::vector<qint64> ids;
    for (const char* sql :
         {"SELECT ID FROM スケジュール帳 WHERE 日付 IS NOT NULL ORDER BY 日付, ID",
          "SELECT ID FROM スケジュール帳 WHERE 日付 IS NULL ORDER BY ID"}) {
        store::Statement query = db.prepare(QString::fromUtf8(sql));
        while (query.step())
            ids.push_back(query.columnInt64(0));
    }
    return ids;
}

// Runs events until `done` holds.
void waitFor(const std::function<bool()>& done) {
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Shows page `index` of the window and paints it.
void showPage(report::ReportWindow& window, qint64 index) {
    window.pageView()->showPage(index);
    window.pageView()->repaint();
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

void ReportOperations::measurePages(Table& table, const QString& workDir) {
    store::OpenMode mode;
    mode.readOnly = true;
    QVector<double> first, rawFirst, middle, rawMiddle, last, rawLast, cutting;
    qint64 pages = 0;
    qint64 records = 0;
    // The records one page holds, on average; the raw baseline of a page reads that many.
    size_t perPage = 1;
    for (int run = 0; run < runs_; ++run) {
        auto window = std::unique_ptr<report::ReportWindow>();
        QElapsedTimer sinceStart;
        sinceStart.start();
        window = std::make_unique<report::ReportWindow>(databasePath_, password_);
        window->show();
        waitFor([&] { return window->pageView()->pageReady(); });
        window->pageView()->repaint();
        first.append(sinceStart.nsecsElapsed() / 1e6);
        report::PagedReport* paged = window->report();
        waitFor([&] { return paged->complete(); });
        cutting.append(sinceStart.nsecsElapsed() / 1e6);
        pages = paged->pagesKnown();
        records = paged->entryCount();
        perPage = size_t(qMax<qint64>(1, records / pages));
        middle.append(timeMs([&] { showPage(*window, pages / 2); }));
        last.append(timeMs([&] { showPage(*window, pages - 1); }));
        window.reset();

        std::vector<qint64> ids;
        rawFirst.append(timeMs([&] {
            const auto db = store::Database::open(databasePath_, password_, mode);
            ids = rawIdsInOrder(*db);
            rawRecordsById(*db, ids, 0, perPage);
        }));
        const auto db = store::Database::open(databasePath_, password_, mode);
        rawMiddle.append(timeMs([&] { rawRecordsById(*db, ids, ids.size() / 2, perPage); }));
        rawLast.append(timeMs(
            [&] { rawRecordsById(*db, ids, ids.size() - qMin(ids.size(), perPage), perPage); }));
    }
    std::printf("report: %lld records on %lld pages; every page cut after %.0f ms\n", records,
                pages, median(cutting));
    table.add(QStringLiteral("印刷 最初のページ"), first, rawFirst);
    table.add(QStringLiteral("印刷 全ページの割り付け"), cutting);
    table.add(QStringLiteral("印刷 中ほどのページ"), middle, rawMiddle);
    table.add(QStringLiteral("印刷 最後のページ"), last, rawLast);

    // The PDF of every page, once: per 1,000 pages, beside reading every record in order.
    report::PagedReport paged(report::ReportSource{databasePath_, password_, std::nullopt, nullptr,
                                                   report::rangeText(std::nullopt)});
    while (!paged.complete())
        paged.waitForPages(paged.pagesKnown() + 1, 1000);
    const qint64 residentBefore = residentBytes();
    qint64 residentMost = residentBefore;
    const QString pdf = workDir + QStringLiteral("/report.pdf");
    const double pdfMs = timeMs([&] {
        report::saveReportPdf(paged, pdf, [&](qint64 done, qint64) {
            if (done % 100 == 0)
                residentMost = qMax(residentMost, residentBytes());
            return true;
        });
    });
    const double rawMs = timeMs([&] { report::readEntries(databasePath_, password_); });
    const double perThousand = 1000.0 / double(qMax<qint64>(1, paged.pagesKnown()));
    std::printf("report PDF: %lld pages, %.1f MB in %.0f ms; resident memory %.1f MB before, "
                "at most %.1f MB while writing\n",
                paged.pagesKnown(), QFileInfo(pdf).size() / 1048576.0, pdfMs,
                residentBefore / 1048576.0, residentMost / 1048576.0);
    table.add(QStringLiteral("印刷 PDF（1,000ページあたり）"), {pdfMs * perThousand},
              {rawMs * perThousand});
    QFile::remove(pdf);
}

} // namespace bench
