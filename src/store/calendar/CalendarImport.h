#pragma once

#include "store/calendar/CalendarFile.h"

#include <functional>
#include <optional>

namespace store {
class Database;
}

namespace store::calendar {

struct ImportCounts {
    int added = 0;
    int updated = 0;
    int unchanged = 0;
};

// Writes the entries into the book in one transaction: a kill leaves the book as it was or
// with every entry. An event imported before (same UID and occurrence) updates its entry in
// place when its SEQUENCE or LAST-MODIFIED is newer and is otherwise left alone; an event the
// program itself wrote ("mirte-entry-<ID>") is the entry of that ID when that entry still has
// the event's day and title. An older book is brought up to the current layout first.
//
// `progress` gets the number of entries written so far and may return false to stop; nothing
// is then written and the result is empty. Throws StoreError, with nothing written.
std::optional<ImportCounts> importEntries(Database& db, const std::vector<CalendarEntry>& entries,
                                          const std::function<bool(qsizetype done)>& progress = {});

} // namespace store::calendar
