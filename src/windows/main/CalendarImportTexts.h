#pragma once

#include "store/calendar/CalendarFile.h"
#include "store/calendar/CalendarImport.h"

#include <QString>

// What the calendar import tells the user, in a window or on the terminal.
namespace calendar_import {

// The file could not be read at all.
QString cannotOpenText(const QString& path);
// The file is no iCalendar file, or libical stopped at a line of it.
QString brokenText(const QString& path, const store::calendar::CalendarFileError& error);
// The book could not take the entries.
QString cannotWriteText(const QString& reason);
QString cancelledText();
// How many entries the import makes, `repeated` of them from repeating events, and how many
// repeating events were cut off at the limits.
QString entryCountText(qsizetype total, qsizetype repeated, int eventsCut = 0);
// The closing message: entries added, updated, unchanged, what was skipped, by kind, and how
// many repeating events were cut off at the limits.
QString doneText(const store::calendar::ImportCounts& counts, const std::map<QString, int>& skipped,
                 int eventsCut = 0);

} // namespace calendar_import
