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
// How many entries the import makes, `repeated` of them from repeating events.
QString entryCountText(qsizetype total, qsizetype repeated);
// The closing message: entries added, updated, unchanged, and what was skipped, by kind.
QString doneText(const store::calendar::ImportCounts& counts,
                 const std::map<QString, int>& skipped);

} // namespace calendar_import
