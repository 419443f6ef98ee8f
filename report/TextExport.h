#pragma once

#include "ScheduleEntries.h"

#include <QString>

namespace report {

// A record as a block of plain text, as the report shows it: the day, the title, both keys
// and the whole text, closed by a rule line; every line ends in CR LF.
QString textBlock(const ScheduleEntry& entry);

} // namespace report
