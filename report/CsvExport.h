#pragma once

#include "ScheduleEntries.h"

#include <QString>

namespace report {

// Records as CSV (RFC 4180): a header row of the table's column names, then one row per
// record; fields holding a comma, a double quote or a line break are quoted, quotes doubled;
// every row ends in CR LF. The text is encoded by the caller.
QString csvHeaderRow();
QString csvRow(const ScheduleEntry& entry);

} // namespace report
