#pragma once

#include <QString>

namespace app {

// `mirte --import-ics FILE`: brings the events of an iCalendar file into the schedule book of
// the program's data folder, as the main window's "予定の読み込み…" does, without windows.
// Repeating events become one entry per occurrence: a series that ends (COUNT, UNTIL) whole,
// an endless one over the span of the file's other events (at most ten years). The password, when
// the book has one, is asked on the terminal. What came of it goes to the terminal. Returns the
// exit code: 0 only when the import was written.
int runCalendarImportCommand(const QString& executablePath, const QString& calendarPath);

} // namespace app
