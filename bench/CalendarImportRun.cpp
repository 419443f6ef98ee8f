/*
 * Compares the program's import of an iCalendar file with libical parsing the same file. For each
 * size, a plain book is generated once in the work directory and exported to .ics through the
 * program's own export. On every run the file's bytes are first parsed alone, then imported into a
 * newly created empty book, each timed both on the clock and in processor time. The medians and
 * their ratios are printed as one Markdown table row per size.
 */
#include "CalendarImportRun.h"

#include "DataGenerator.h"
#include "EntryExport.h"
#include "Measure.h"
#include "ScheduleEntries.h"
#include "store/Database.h"
#include "store/ScheduleTable.h"
#include "store/calendar/CalendarFile.h"
#include "store/calendar/CalendarImport.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <libical/ical.h>

namespace bench {

namespace {

// Streams every entry of the plain book, with an empty password, into the program's calendar
// export. Returns the written file's bytes, or an empty array when the export reports nothing
// written or the file cannot be read back; the caller treats empty as failure.
QByteArray exportedCalendar(const QString& book, const QString& icsPath) {
    const report::EntrySource records = [&](const auto& write) {
        report::forEachEntry(book, QString(), std::nullopt, write);
    };
    const report::ExportOutcome outcome =
        report::exportEntries(records, 0, icsPath, {.format = report::ExportFormat::Calendar});
    if (!outcome.written)
        return {};
    QFile file(icsPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parsed tree is freed at once, so only libical's parse is in the timing. The parser reads up
// to the terminating null that QByteArray keeps after its data.
bool parseAlone(const QByteArray& bytes) {
    icalcomponent* calendar = icalparser_parse_string(bytes.constData());
    const bool parsed = calendar != nullptr;
    icalcomponent_free(calendar);
    return parsed;
}

// Opens the target with an empty password, reads the calendar, imports its single calendar and
// returns the number of entries added. It returns 0 when importEntries gives no counts, which the
// caller takes as failure.
qsizetype importInto(const QString& target, const QByteArray& bytes) {
    const auto calendar = store::calendar::CalendarFile::read(bytes);
    const auto db = store::Database::open(target, QString());
    const auto counts = store::calendar::importEntries(*db, calendar->single());
    return counts ? counts->added : 0;
}

} // namespace

bool runCalendarImport(const QList<int>& sizes, int runs, const QString& workDir) {
    QDir().mkpath(workDir);
    const QDir dir(workDir);
    std::printf("Import of an iCalendar file written by the program's own export, median of %d "
                "runs\n",
                runs);
    // Beside the time on the clock, the processor time: others' builds on a shared machine
    // swell the first, not the second.
    std::printf("| events | program import ms | libical parse ms | ratio | program import CPU ms | "
                "libical parse CPU ms | CPU ratio |\n|---:|---:|---:|---:|---:|---:|---:|\n");
    try {
        for (const int size : sizes) {
            const QString book = dir.filePath(QStringLiteral("ics-source-%1.mdb").arg(size));
            if (!QFile::exists(book))
                generateDatabase(book, QString(), size);
            const QByteArray bytes =
                exportedCalendar(book, dir.filePath(QStringLiteral("ics-%1.ics").arg(size)));
            if (bytes.isEmpty()) {
                std::fprintf(stderr, "the export of %d records failed\n", size);
                return false;
            }
            const QString target = dir.filePath(QStringLiteral("ics-target.mdb"));
            QVector<double> parseMs;
            QVector<double> importMs;
            QVector<double> parseCpuMs;
            QVector<double> importCpuMs;
            qsizetype added = 0;
            // The parse and the import alternate within each run, so both meet the same load on
            // the machine.
            for (int run = 0; run < runs; ++run) {
                bool parsed = false;
                // cpuMs wraps timeMs, so the clock time and the processor time are taken over the
                // same single call.
                parseCpuMs.append(
                    cpuMs([&] { parseMs.append(timeMs([&] { parsed = parseAlone(bytes); })); }));
                // The target is removed and created empty before every import, so every run
                // imports into an empty book.
                QFile::remove(target);
                store::schedule::createEmptyDatabase(target);
                importCpuMs.append(cpuMs(
                    [&] { importMs.append(timeMs([&] { added = importInto(target, bytes); })); }));
                if (!parsed || added == 0) {
                    std::fprintf(stderr, "the import of %d events failed\n", size);
                    return false;
                }
            }
            QFile::remove(target);
            // With runs = 5 each median is the third of the five sorted times. A ratio of 2.00
            // means the import took twice as long as libical's parse alone.
            const double program = median(importMs);
            const double raw = median(parseMs);
            const double programCpu = median(importCpuMs);
            const double rawCpu = median(parseCpuMs);
            // `added` is the count from the last run; every run has already been checked to add at
            // least one event.
            std::printf("| %lld | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |\n", qlonglong(added),
                        program, raw, program / raw, programCpu, rawCpu, programCpu / rawCpu);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "calendar import failed: %s\n", e.what());
        return false;
    }
    return true;
}

} // namespace bench
