/*
 * Drives the whole benchmark. For each requested size it prepares a plain and an encrypted
 * schedule book, reusing any already generated in the work directory. It then runs the window,
 * password-guess and report measurements the options allow, collecting them in one Table per book.
 * Each Table is printed and appended to the CSV: the header row is written first and the stream is
 * flushed after every book, so rows already measured stay in the file when a later step throws.
 */
#include "BenchRun.h"

#include "DataGenerator.h"
#include "KeyGuess.h"
#include "Measure.h"
#include "ReportOperations.h"
#include "Table.h"
#include "WindowOperations.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace bench {

namespace {

const QString BENCH_PASSWORD = QStringLiteral("ベンチ用の鍵");

// Returns the path of a book of `size` records in a folder named by the size, the kind and today's
// date, e.g. work/1000-plain-<date>/KDATA.mdb, so each kind and each day gets its own file. The
// book is generated under a .part name and renamed only when generation returns, so a generation
// cut short is never taken for a finished KDATA.mdb.
QString preparedDatabase(const Options& options, int size, bool encrypted) {
    const QString folder = QStringLiteral("%1/%2-%3-%4")
                               .arg(options.workDir)
                               .arg(size)
                               .arg(encrypted ? "encrypted" : "plain")
                               .arg(QDate::currentDate().toString("yyyyMMdd"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/KDATA.mdb");
    if (!QFile::exists(path)) {
        std::printf("generating %d records (%s)...\n", size, encrypted ? "encrypted" : "plain");
        std::fflush(stdout);
        const double ms = timeMs([&] {
            generateDatabase(path + ".part", encrypted ? BENCH_PASSWORD : QString(), size);
        });
        QFile::rename(path + ".part", path);
        std::printf("  %.1f s, %.0f MB\n", ms / 1000, QFileInfo(path).size() / 1048576.0);
    }
    return path;
}

} // namespace

bool runAll(const Options& options) {
    QFile csvFile(options.csvPath);
    if (!csvFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options.csvPath));
        return false;
    }
    QTextStream csv(&csvFile);
    csv << "records,file,operation,program_ms,raw_ms,ratio,peak_bytes,bytes_per_entry\n";

    try {
        for (const int size : options.sizes) {
            for (const bool encrypted : {false, true}) {
                const QString path = preparedDatabase(options, size, encrypted);
                // With generateOnly the books are still prepared, since that is all the option
                // asks for, but nothing is opened or measured.
                if (options.generateOnly)
                    continue;
                const QString password = encrypted ? BENCH_PASSWORD : QString();
                Table table(size, encrypted ? "encrypted" : "plain");
                double bytesPerEntry = 0;
                if (!options.reportOnly) {
                    // The raw connection is kept open beside the program's windows, so browsing
                    // and entry are each timed against direct queries on the same book.
                    auto raw = store::Database::open(path, password);
                    WindowOperations windows(path, password, options.runs);
                    if (!options.windowsOnly)
                        windows.measureStartup(table);
                    if (!options.startupOnly) {
                        windows.measureBrowsing(table, *raw);
                        windows.measureEntry(table, *raw);
                        // bytesPerEntry stays 0 unless browsing and entry were measured, and that
                        // 0 is what the table and CSV receive.
                        bytesPerEntry = windows.bytesPerListedEntry();
                    }
                }
                // The password guess needs an encrypted book, so it runs once per size, on the
                // second pass of the inner loop.
                if (encrypted && !options.startupOnly)
                    measurePasswordGuess(table, path, options.runs);
                if (!options.windowsOnly && !options.startupOnly) {
                    ReportOperations report(path, password, options.runs);
                    report.measureSearch(table);
                    report.measureRangeCalendar(table);
                    // Exports of up to 100,000 records: a million would be 3.5 GB per format.
                    if (size <= 100000)
                        report.measureExport(table, QFileInfo(path).path());
                    report.measurePages(table, QFileInfo(path).path());
                }
                // peakResidentBytes is the process's peak since it started, so the figure for a
                // book also covers every book measured before it.
                table.print(peakResidentBytes(), bytesPerEntry);
                table.appendCsv(csv, peakResidentBytes(), bytesPerEntry);
                csv.flush();
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return false;
    }
    return true;
}

} // namespace bench
