#pragma once

#include "ScheduleEntries.h"
#include "WorkProgress.h"

#include <QString>
#include <functional>

namespace report {

enum class ExportFormat { Csv, Calendar, Text };

struct ExportOptions {
    ExportFormat format = ExportFormat::Csv;
    // CSV only: the Japanese Windows code page (CP932) instead of UTF-8 with a byte order mark.
    bool cp932 = false;
    // CSV only: a text a spreadsheet would run as a formula is written with an apostrophe
    // before it; false writes every text exactly as stored.
    bool guardFormulas = true;
};

struct ExportOutcome {
    bool written = false;
    bool cancelled = false;
    qint64 exported = 0;
    // Records the format cannot hold: those without a date in an iCalendar file.
    qint64 leftOut = 0;
    // Characters CP932 has no code for were written as "?".
    bool unencodable = false;
    // Records with a character the format cannot carry, written as U+FFFD (replaceUnwritable).
    qint64 altered = 0;
    // CSV records with a text that got an apostrophe so as not to be run as a formula.
    qint64 guarded = 0;
    QString error; // why the file was not written
};

// Writes `entries` to the file `path` in the chosen format. The file is written whole or not
// at all: the records go to a temporary file beside it, which replaces `path` only once
// everything is written; a full disk (a write that takes fewer bytes than given, or none), a
// folder that cannot be written or a cancel through `progress` leaves `path` as it was and no
// temporary file behind.
ExportOutcome exportEntries(const QVector<ScheduleEntry>& entries, const QString& path,
                            const ExportOptions& options, WorkProgress* progress = nullptr);

// Hands each record to `write` in turn, until `write` returns false.
using EntrySource = std::function<void(const std::function<bool(const ScheduleEntry&)>& write)>;

// The same, with the records coming from `source` one at a time, so that a book of any size is
// exported without holding all its records at once; `total` is what `progress` counts up to.
// A failure thrown by `source` is passed on and leaves `path` as it was.
ExportOutcome exportEntries(const EntrySource& source, qint64 total, const QString& path,
                            const ExportOptions& options, WorkProgress* progress = nullptr);

} // namespace report
