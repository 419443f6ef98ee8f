#pragma once

#include "ScheduleEntries.h"
#include "WorkProgress.h"

#include <QString>

namespace report {

enum class ExportFormat { Csv, Calendar, Text };

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    // CSV only: the Japanese Windows code page (CP932) instead of UTF-8 with a byte order mark.
    bool cp932 = false;
};

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;
    qint64 exported = 0;
    // Records the format cannot hold: those without a date in an iCalendar file.
    qint64 leftOut = 0;
    // Characters CP932 has no code for were written as "?".
    bool unencodable = false;
    QString error; // why the file was not written
};

// Writes `entries` to the file `path` in the chosen format. The file is written whole or not
// at all: the records go to a temporary file beside it, which replaces `path` only once
// everything is written; a full disk, a folder that cannot be written or a cancel through
// `progress` leaves `path` as it was and no temporary file behind.
ExportOutcome exportEntries(const QVector<ScheduleEntry>& entries, const QString& path,
                            const ExportOptions& options, WorkProgress* progress = nullptr);

} // namespace report
