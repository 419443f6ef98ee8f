/*
 * Times the conversion of an old Jet schedule book into the program's format against mdb-export
 * reading the same table. Each run first exports the table to the null device, then converts the
 * file into KDATA.mdb in the work directory. A failed export stops the benchmark, and an exception
 * from either step is reported and gives false. The medians and their ratio are printed as a
 * Markdown table, and the converted book is removed afterwards.
 */
#include "ImportRun.h"

#include "Measure.h"
#include "store/ScheduleTable.h"
#include "store/jet/JetHeader.h"
#include "store/jet/OldBookConversion.h"
#include "store/jet/OldBookReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace bench {

namespace {

// The Jet reader lies in the application directory beside the program.
QString readerProgram() {
    // The reader's path is fixed when the program is built.
    return QStringLiteral(JET_READER_PATH);
}

// True only when mdb-export ran to its end without waiting limit, exited normally and returned 0.
// Its output goes to the null device, so writing it out costs nothing beyond reading the table.
bool exportTable(const QString& jetFile) {
    QProcess exporter;
    exporter.setStandardOutputFile(QProcess::nullDevice());
    exporter.start(QStringLiteral("mdb-export"), {jetFile, store::schedule::TABLE});
    return exporter.waitForFinished(-1) && exporter.exitStatus() == QProcess::NormalExit &&
           exporter.exitCode() == 0;
}

// Removes the previous run's converted book first, so every run writes a new one. The code page
// and password from the Jet header go to the reader and to the installed book. Returns the number
// of records read.
qsizetype convert(const QString& jetFile, const QString& target) {
    QFile::remove(target);
    const auto header = store::jet::readJetHeader(jetFile);
    const auto book = store::jet::readOldBook(jetFile, header.codePage, readerProgram());
    store::jet::installConvertedBook(target, book, header.password);
    return book.records.size();
}

} // namespace

bool runImport(const QString& jetFile, int runs, const QString& workDir) {
    QDir().mkpath(workDir);
    const QString target = QDir(workDir).filePath(QStringLiteral("KDATA.mdb"));
    QVector<double> exportMs;
    QVector<double> convertMs;
    qsizetype records = 0;
    try {
        for (int run = 0; run < runs; ++run) {
            bool exported = false;
            exportMs.append(timeMs([&] { exported = exportTable(jetFile); }));
            if (!exported) {
                std::fprintf(stderr, "mdb-export failed on %s\n", qPrintable(jetFile));
                return false;
            }
            convertMs.append(timeMs([&] { records = convert(jetFile, target); }));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "conversion failed: %s\n", e.what());
        return false;
    }
    // Ratio program / raw: 1.50 means the conversion took half as long again as the export.
    const double program = median(convertMs);
    const double raw = median(exportMs);
    std::printf("Import of %s (%lld records), median of %d runs\n", qPrintable(jetFile),
                qlonglong(records), runs);
    std::printf("| operation | program ms | mdb-export ms | ratio |\n|---|---:|---:|---:|\n");
    std::printf("| 旧形式の変換（読み込み・書き込み・照合） | %.2f | %.2f | %.2f |\n", program, raw,
                program / raw);
    QFile::remove(target);
    return true;
}

} // namespace bench
