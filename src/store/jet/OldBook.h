#pragma once

#include "store/ScheduleEntry.h"

#include <QList>

namespace store::jet {

// A record of an old schedule book is carried over as a schedule entry: the day of its date
// (a time of day is dropped), no date when it had none, and its texts whole.
struct OldBook {
    QList<ScheduleEntry> records;
    // Characters of the old file that could not be decoded; they were replaced by U+FFFD.
    qint64 undecodable = 0;
};

} // namespace store::jet
