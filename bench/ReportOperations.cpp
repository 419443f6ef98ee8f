/*
 * Measures the report program on one book: a two-word search, the exports, the print-range
 * calendar and the printed pages. Each is timed through the program's own code and, where a
 * baseline exists, beside direct SQLite queries on the same book. A ReportOperations holds the
 * book's path, password and run count, and each measure method adds its rows to the Table it is
 * given; measurePages also runs the cut and PDF measures on the whole book. Waiting for pages goes
 * through QApplication::processEvents, so a QApplication must exist.
 */
#include "ReportOperations.h"

#include "CalendarTurns.h"
#include "Measure.h"
#include "Table.h"

#include "DayBox.h"
#include "EntryExport.h"
#include "PageView.h"
#include "PagedReport.h"
#include "ReportOutput.h"
#include "ReportWindow.h"
#include "ScheduleEntries.h"
#include "WordSearch.h"
#include "store/Database.h"
#include "store/ScheduleTable.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QThread>
#include <cstdio>
#include <functional>

namespace bench {

namespace {

// A title of one in three hundred and a word of the texts: a search for a name or a subject
// among years of entries. Both are ASCII digits and kanji, so LIKE finds the same records.
const QString searchedWords = QStringLiteral("件名123 健康診断");

// How long the whole cut of the report may take before it is measured by its rate instead.
constexpr qint64 CUT_ALLOWED_MS = 120000;
// The pages of the PDF measured: the whole report when it has no more.
constexpr qint64 PDF_PAGES_MEASURED = 3000;

// The baseline search opens the book read-only. Each word must appear in any of the four text
// columns, so two words give two parenthesised OR groups joined by AND, with numbered parameters
// ?1 and ?2 each bound to %word%. Returns the number of matching rows.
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
    // Prepared once and reset for each ID. The range is clipped to the end of `ids`, so a `from`
    // past the end reads nothing.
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
    // Dated records come first, by date and then ID, followed by the undated ones by ID; the
    // baseline takes this as the report's order.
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
    // Polls with event passes of at most 5 ms and a 1 ms sleep, with no timeout: a page that never
    // gets ready blocks here.
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// Shows page `index` of the window and paints it, once it can be painted.
void showPage(report::ReportWindow& window, qint64 index) {
    window.pageView()->showPage(index);
    waitFor([&] { return window.pageView()->pageReady(); });
    window.pageView()->repaint();
}

} // namespace

ReportOperations::ReportOperations(QString databasePath, QString password, int runs)
    : databasePath_(std::move(databasePath)), password_(std::move(password)), runs_(runs) {}

void ReportOperations::measureSearch(Table& table) {
    // The program gets the words as searchWords splits them, while the baseline splits on a single
    // space; both counts are printed side by side so any difference shows.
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
    // Entries are read once before any timing, so each time covers only writing the file. The size
    // printed is that of the last run's file.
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
        // For example, 100,000 records and 35 MB in 700 ms print 142,857 records/s and 50.0 MB/s.
        std::printf("%s: %lld records, %.1f MB in %.0f ms: %.0f records/s, %.1f MB/s\n",
                    qPrintable(format.name), qint64(entries.size()), megabytes, ms,
                    entries.size() / (ms / 1000), megabytes / (ms / 1000));
        table.add(format.name, times);
        QFile::remove(path);
    }
}

void ReportOperations::measureRangeCalendar(Table& table) {
    const QDate month(2010, 1, 1);
    // The day box is given a function that opens the book for reading. Its first action opens the
    // calendar, and each open is timed beside opening the book and running the raw day-index query
    // for the same month.
    report::DayBox box(
        month, [this] { return report::openForReading(databasePath_, password_); }, nullptr);
    box.show();
    const auto openCalendar = [&box] {
        // The box must have at least one action, the first of which opens the calendar.
        box.actions().constFirst()->trigger();
        QApplication::processEvents();
        return box.findChild<QCalendarWidget*>();
    };
    QVector<double> open, openRaw;
    for (int run = 0; run < runs_; ++run) {
        QCalendarWidget* calendar = nullptr;
        open.append(timeMs([&] { calendar = openCalendar(); }));
        openRaw.append(timeMs([&] {
            const auto db = report::openForReading(databasePath_, password_);
            store::schedule::daysWithEntries(*db, month, month.addDays(month.daysInMonth() - 1));
        }));
        // After closing, deferred deletions are delivered at once, since no event loop runs
        // between the runs to deliver them.
        calendar->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    table.add(QStringLiteral("印刷範囲カレンダーを開く"), open, openRaw);
    const auto raw = report::openForReading(databasePath_, password_);
    // The calendar is opened once more and kept for the month turns, with its own raw connection
    // for the baseline.
    measureMonthTurns(table, QStringLiteral("印刷範囲カレンダー月送り"), openCalendar(), *raw,
                      runs_);
}

void ReportOperations::measurePages(Table& table, const QString& workDir) {
    store::OpenMode mode;
    mode.readOnly = true;
    QVector<double> first, rawFirst, middle, rawMiddle, last, rawLast;
    qint64 records = 0;
    // The records one page holds, on average; the raw baseline of a page reads that many.
    size_t perPage = 1;
    for (int run = 0; run < runs_; ++run) {
        auto window = std::unique_ptr<report::ReportWindow>();
        QElapsedTimer sinceStart;
        sinceStart.start();
        // The first page is timed from before the window is made until the page is ready and
        // painted, so opening the book is included.
        window = std::make_unique<report::ReportWindow>(databasePath_, password_);
        window->show();
        waitFor([&] { return window->pageView()->pageReady(); });
        window->pageView()->repaint();
        first.append(sinceStart.nsecsElapsed() / 1e6);
        // The middle and the last page, asked for at once: estimated where not cut yet.
        report::PagedReport* paged = window->report();
        // Clamped to at least 1 so that the divisions and pages − 1 stay valid on an empty report.
        // For example, 10,000 records on an estimated 400 pages gives 25 records per page for the
        // baseline.
        const qint64 pages = qMax<qint64>(1, paged->estimatedPages());
        records = paged->entryCount();
        perPage = size_t(qMax<qint64>(1, records / pages));
        // The middle and last pages come from the estimate, so they may be asked for before the
        // cut has reached them.
        middle.append(timeMs([&] { showPage(*window, pages / 2); }));
        last.append(timeMs([&] { showPage(*window, pages - 1); }));
        // The window is destroyed before the baseline, so the two do not run at the same time.
        window.reset();

        std::vector<qint64> ids;
        // Like the program's first page, the raw first page includes opening the book and reading
        // every ID in order; the middle and last pages then use an already open connection.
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
    table.add(QStringLiteral("印刷 最初のページ"), first, rawFirst);
    table.add(QStringLiteral("印刷 中ほどのページ（すぐに）"), middle, rawMiddle);
    table.add(QStringLiteral("印刷 最後のページ（すぐに）"), last, rawLast);

    // The whole book with no range; the cut and the PDF each get a PagedReport of their own.
    const report::ReportSource wholeBook{databasePath_, password_, std::nullopt, nullptr,
                                         report::rangeText(std::nullopt)};
    measureCut(table, wholeBook, records);
    report::PagedReport paged(wholeBook);
    measurePdf(table, paged, workDir);
}

void ReportOperations::measureCut(Table& table, const report::ReportSource& source,
                                  qint64 records) {
    // The whole cut, once, as far as it gets within the time allowed; its rate otherwise.
    QElapsedTimer cutting;
    cutting.start();
    report::PagedReport paged(source);
    // Waits for one more page at a time, at most a second each, until the report is complete,
    // fails or 120 s have passed.
    while (!paged.complete() && !paged.failure() && cutting.elapsed() < CUT_ALLOWED_MS)
        paged.waitForPages(paged.pagesKnown() + 1, 1000);
    const double cutMs = cutting.nsecsElapsed() / 1e6;
    if (!paged.complete()) {
        // When the cut is incomplete, only its rate is printed and no row is added. For example,
        // 3,000 pages in 120 s is 25 pages/s, so an estimated 12,000 pages would take 480 s.
        const double pagesPerSecond = paged.pagesKnown() / (cutMs / 1000);
        std::printf("report: %lld records; %lld of some %lld pages cut in %.0f s (%.0f pages/s): "
                    "every page cut after some %.0f s\n",
                    records, paged.pagesKnown(), paged.estimatedPages(), cutMs / 1000,
                    pagesPerSecond, paged.estimatedPages() / pagesPerSecond);
        return;
    }
    std::printf("report: %lld records on %lld pages; every page cut after %.0f ms\n", records,
                paged.pagesKnown(), cutMs);
    table.add(QStringLiteral("印刷 全ページの割り付け"), {cutMs});
    // Pages once cut: painted from their slices alone, whatever their place.
    QImage sheet(QPageSize(QPageSize::A4).sizePixels(96), QImage::Format_RGB32);
    sheet.setDotsPerMeterX(qRound(96 / 0.0254));
    sheet.setDotsPerMeterY(qRound(96 / 0.0254));
    const auto paintCut = [&](qint64 page) {
        return timeMs([&] {
            QPainter painter(&sheet);
            paged.paint(painter, sheet, page);
        });
    };
    const qint64 cutPages = paged.pagesKnown();
    // Painting a cut page is timed once, from the page's slices alone.
    table.add(QStringLiteral("印刷 中ほどのページ（割り付け後）"), {paintCut(cutPages / 2)});
    table.add(QStringLiteral("印刷 最後のページ（割り付け後）"), {paintCut(cutPages - 1)});
}

void ReportOperations::measurePdf(Table& table, report::PagedReport& paged,
                                  const QString& workDir) {
    // The PDF from its first page on, at once, while the report is still being cut, as far as
    // PDF_PAGES_MEASURED pages: per 1,000 pages, beside reading those pages' records in order.
    const qint64 residentBefore = residentBytes();
    qint64 residentMost = residentBefore;
    const QString pdf = workDir + QStringLiteral("/report.pdf");
    qint64 pages = 0;
    const double pdfMs = timeMs([&] {
        report::saveReportPdf(
            paged, pdf,
            [&](qint64 done, qint64) {
                if (done % 100 == 0)
                    residentMost = qMax(residentMost, residentBytes());
                return done < PDF_PAGES_MEASURED;
            },
            &pages);
    });
    // The records the written pages hold, by proportion. For example, 100,000 records on an
    // estimated 10,000 pages with 3,000 written gives 30,000 records, which the baseline then
    // reads in order.
    const qint64 records =
        qMax<qint64>(1, paged.entryCount() * pages / qMax<qint64>(1, paged.estimatedPages()));
    qint64 read = 0;
    const double rawMs = timeMs([&] {
        // The callback counts the entries read and returns false at the records-th one.
        report::forEachEntry(databasePath_, password_, std::nullopt,
                             [&](const report::ScheduleEntry&) { return ++read < records; });
    });
    // Both times are scaled to 1,000 pages: 3,000 pages in 6,000 ms give 2,000 ms per thousand.
    const double perThousand = 1000.0 / double(qMax<qint64>(1, pages));
    std::printf("report PDF: %lld pages%s in %.0f ms; resident memory %.1f MB before, at most "
                "%.1f MB while writing\n",
                pages, QFile::exists(pdf) ? " (the whole report)" : " (then stopped)", pdfMs,
                residentBefore / 1048576.0, residentMost / 1048576.0);
    table.add(QStringLiteral("印刷 PDF（1,000ページあたり）"), {pdfMs * perThousand},
              {rawMs * perThousand});
    QFile::remove(pdf);
}

} // namespace bench
