#pragma once

#include "ScheduleEntries.h"

#include <QString>

namespace report {

// Records as CSV (RFC 4180): a header row of the table's column names, then one row per
// record; fields holding a comma, a double quote or a line break are quoted, quotes doubled;
// every row ends in CR LF. The text is encoded by the caller.
QString csvHeaderRow();
// With `guardFormulas`, a text that a spreadsheet would run as a formula gets an apostrophe
// before it, which spreadsheets take as "text, not a formula" and do not show.
QString csvRow(const ScheduleEntry& entry, bool guardFormulas);

// True when one of the record's texts begins as a formula does in a spreadsheet: with "=",
// "+", "-", "@", a tab or a CR.
bool holdsFormulaStart(const ScheduleEntry& entry);

} // namespace report
