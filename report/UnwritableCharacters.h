#pragma once

#include "EntryExport.h"
#include "ScheduleEntries.h"

namespace report {

// Replaces in a record about to be exported the characters its format cannot carry by U+FFFD:
// U+0000 in every format (many readers take it for the end of the text), and in an iCalendar
// file also the other control characters RFC 5545 forbids in a text value (those below U+0020
// except the tab and the line breaks, and DEL). True when anything was replaced.
bool replaceUnwritable(ScheduleEntry& entry, ExportFormat format);

} // namespace report
