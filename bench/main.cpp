// Measures the program against raw SQLite/SQLCipher on schedule books of 1,000 to 1,000,000
// records, plain and encrypted, and prints one table per size and kind (and a CSV file).
//   mirte_bench [--sizes 1000,100000,1000000] [--runs 5] [--work DIR] [--csv FILE] [--smoke]
//               [--report-only | --windows-only | --startup-only | --generate-only]
//   mirte_bench --plot FILE.csv FILE.png
//   mirte_bench --import-old JET-FILE [--runs 5] [--work DIR]
//   mirte_bench --import-ics [--sizes 1000,100000] [--runs 5] [--work DIR] [--smoke]
#include "BenchRun.h"
#include "CalendarImportRun.h"
#include "ImportRun.h"
#include "Plot.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    // Falls back to the offscreen platform when none is set, so the windows can be driven without
    // a display; it has to be set before QApplication is built.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    // Options with a value name take an argument and fall back to the default listed after it when
    // absent.
    parser.addOptions({
        {"sizes", "Record counts, comma separated.", "list", "1000,100000,1000000"},
        {"runs", "Runs of each operation; the median is reported.", "count", "5"},
        {"work", "Folder for the generated databases (kept between runs).", "dir",
         QDir::tempPath() + "/mirte-bench"},
        {"csv", "Where the figures go as CSV.", "file", "bench-results.csv"},
        {"smoke", "A quick run over a few hundred records (for the test suite)."},
        {"report-only", "Only the report program's word search and exports."},
        {"windows-only", "Only the browse and entry windows (no start-up, no report program)."},
        {"startup-only", "Only the start-up rows."},
        {"generate-only", "Only generates the schedule books that are missing."},
        {"plot", "Draws FILE.csv as the PNG given as second argument and exits."},
        {"import-old", "Times the conversion of an old Jet schedule book beside mdb-export.",
         "file"},
        {"import-ics", "Times the import of an exported iCalendar file beside libical's parse "
                       "(sizes 1000,100000 unless given)."},
    });
    parser.addHelpOption();
    // Help or an unknown option ends the process here.
    parser.process(app);

    // Plotting is checked first and ignores every other option; any count of positional arguments
    // other than two exits with 2, and a failed drawing with 1.
    if (parser.isSet("plot")) {
        const QStringList files = parser.positionalArguments();
        if (files.size() != 2) {
            std::fprintf(stderr, "usage: mirte_bench --plot FILE.csv FILE.png\n");
            return 2;
        }
        return bench::drawPlot(files[0], files[1]) ? 0 : 1;
    }

    if (parser.isSet("import-old"))
        return bench::runImport(parser.value("import-old"), parser.value("runs").toInt(),
                                parser.value("work"))
                   ? 0
                   : 1;

    if (parser.isSet("import-ics")) {
        // The iCalendar import has its own default sizes; isSet is true only when --sizes was
        // given on the command line, so the general default list is not used here.
        QList<int> sizes{1000, 100000};
        if (parser.isSet("sizes")) {
            sizes.clear();
            // Empty pieces are skipped, so "1000,,5000" gives 1000 and 5000.
            for (const QString& size : parser.value("sizes").split(',', Qt::SkipEmptyParts))
                sizes.append(size.toInt());
        }
        // The temporary folder is deleted when it goes out of scope after the run returns, taking
        // the smoke files with it.
        QTemporaryDir smokeDir;
        const bool smoke = parser.isSet("smoke");
        // Smoke mode replaces the sizes, runs and folder with 300 records, one run and the
        // temporary folder.
        return bench::runCalendarImport(smoke ? QList<int>{300} : sizes,
                                        smoke ? 1 : parser.value("runs").toInt(),
                                        smoke ? smokeDir.path() : parser.value("work"))
                   ? 0
                   : 1;
    }

    bench::Options options;
    options.runs = parser.value("runs").toInt();
    options.csvPath = parser.value("csv");
    for (const QString& size : parser.value("sizes").split(',', Qt::SkipEmptyParts))
        options.sizes.append(size.toInt());
    QTemporaryDir smokeDir;
    options.workDir = parser.value("work");
    options.reportOnly = parser.isSet("report-only");
    options.windowsOnly = parser.isSet("windows-only");
    options.startupOnly = parser.isSet("startup-only");
    options.generateOnly = parser.isSet("generate-only");
    // The smoke settings are applied after the others, so they override any sizes, runs, work
    // folder or CSV path given, while the only-flags stay as set.
    if (parser.isSet("smoke")) {
        options.sizes = {300};
        options.runs = 1;
        options.workDir = smokeDir.path();
        options.csvPath = smokeDir.filePath("smoke.csv");
    }
    // Exit status is 0 when runAll reports success, 1 otherwise.
    return bench::runAll(options) ? 0 : 1;
}
