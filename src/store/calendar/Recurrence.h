#pragma once

#include <QDate>
#include <functional>
#include <libical/ical.h>

namespace store::calendar {

// How far the unfolding of one repeating event may go: a rule that repeats every second, or
// counts to millions, must neither hang the import nor fill the memory.
struct RepeatLimits {
    // Candidate times looked at for one event (rule steps, days walked, times of a day).
    qint64 steps = 2'000'000;
};

// Why an unfolding ended.
enum class Unfolded {
    Whole,   // every start within the days was visited
    Stopped, // the visitor asked to stop
    Cut      // the step limit was reached first
};

// Visits the starts of an event's occurrences whose day as written (in the event's own zone)
// lies from `firstDay` to `lastDay`: DTSTART, each RRULE's and each RDATE's start, less the
// excluded ones (EXDATE). A start is given as libical holds it, in DTSTART's zone; `visit`
// returns false to stop. Rules that repeat within a day are unfolded day by day here, as
// libical's own stepping never ends for one whose days never come.
Unfolded unfoldStarts(icalcomponent* event, const QDate& firstDay, const QDate& lastDay,
                      const std::function<bool(const icaltimetype&)>& visit,
                      const RepeatLimits& limits = {});

// True when every rule of the event ends (COUNT or UNTIL); dates alone (RDATE) end too.
bool repeatsFinitely(icalcomponent* event);

} // namespace store::calendar
