#include "store/calendar/Recurrence.h"

#include <QDateTime>
#include <algorithm>
#include <vector>

namespace store::calendar {

namespace {

bool withinDay(icalrecurrencetype_frequency freq) {
    return freq == ICAL_SECONDLY_RECURRENCE || freq == ICAL_MINUTELY_RECURRENCE ||
           freq == ICAL_HOURLY_RECURRENCE;
}

// The values of one BY list, which ends at ICAL_RECURRENCE_ARRAY_MAX unless it is full.
std::vector<int> listOf(const short* values, int size) {
    std::vector<int> list;
    for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        list.push_back(values[i]);
    return list;
}

// True when `value` is listed, a negative entry counting back from `count` (-1 the last).
bool listed(const std::vector<int>& list, int value, int count) {
    return std::any_of(list.begin(), list.end(), [&](int entry) {
        return entry == value || (entry < 0 && count + entry + 1 == value);
    });
}

// The day parts of a rule that repeats within a day: each only narrows the days.
struct DayParts {
    explicit DayParts(const icalrecurrencetype& rule)
        : months(listOf(rule.by_month, ICAL_BY_MONTH_SIZE)),
          monthDays(listOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE)),
          yearDays(listOf(rule.by_year_day, ICAL_BY_YEARDAY_SIZE)),
          weeks(listOf(rule.by_week_no, ICAL_BY_WEEKNO_SIZE)) {
        for (const int code : listOf(rule.by_day, ICAL_BY_DAY_SIZE))
            // libical counts weekdays from Sunday (1), Qt from Monday (1).
            weekdays.push_back((int(icalrecurrencetype_day_day_of_week(short(code))) + 5) % 7 + 1);
    }

    bool match(const QDate& day) const {
        const int weeksInYear = QDate(day.year(), 12, 28).weekNumber();
        return (months.empty() || listed(months, day.month(), 12)) &&
               (monthDays.empty() || listed(monthDays, day.day(), day.daysInMonth())) &&
               (yearDays.empty() || listed(yearDays, day.dayOfYear(), day.daysInYear())) &&
               (weeks.empty() || listed(weeks, day.weekNumber(), weeksInYear)) &&
               (weekdays.empty() || listed(weekdays, day.dayOfWeek(), 7));
    }

    std::vector<int> months, monthDays, yearDays, weeks, weekdays;
};

// The values a time part takes: the listed ones, every one when the rule steps by this part
// or a finer one, else the one DTSTART has.
std::vector<int> timeValues(const short* values, int size, int range, bool stepped, int start) {
    std::vector<int> list = listOf(values, size);
    std::erase_if(list, [&](int v) { return v < 0 || v >= range; });
    if (list.empty()) {
        if (!stepped)
            return {start};
        for (int v = 0; v < range; ++v)
            list.push_back(v);
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// The start of the `unit`-second slot a moment lies in, also before 1970.
qint64 slotOf(qint64 seconds, int unit) {
    const qint64 rest = seconds % unit;
    return seconds - (rest < 0 ? rest + unit : rest);
}

qint64 wallSeconds(const icaltimetype& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC)
        .toSecsSinceEpoch();
}

bool beyondUntil(const icalrecurrencetype& rule, const icaltimetype& t) {
    if (icaltime_is_null_time(rule.until))
        return false;
    return rule.until.is_date ? icaltime_compare_date_only(t, rule.until) > 0
                              : icaltime_compare(t, rule.until) > 0;
}

QDate dateOf(const icaltimetype& t) {
    return QDate(t.year, t.month, t.day);
}

// Walks the occurrences of one rule and hands on those on the days asked for.
class RuleWalk {
public:
    RuleWalk(icalcomponent* event, const icaltimetype& dtstart, const QDate& firstDay,
             const QDate& lastDay, const std::function<bool(const icaltimetype&)>& visit,
             qint64& steps, const RepeatLimits& limits)
        : event_(event), dtstart_(dtstart), firstDay_(firstDay), lastDay_(lastDay), visit_(visit),
          steps_(steps), limits_(limits) {}

    // Hands on one start; false when the walk is to end.
    bool offer(icaltimetype t) {
        const QDate day = dateOf(t);
        if (day < firstDay_ || day > lastDay_ || icaltime_compare(t, dtstart_) == 0 ||
            icalproperty_recurrence_is_excluded(event_, &dtstart_, &t))
            return true;
        if (!visit_(t)) {
            outcome_ = Unfolded::Stopped;
            return false;
        }
        return true;
    }

    bool step() {
        if (++steps_ <= limits_.steps)
            return true;
        outcome_ = Unfolded::Cut;
        return false;
    }

    // A rule that repeats daily or less often: libical's iterator, started at the first day
    // asked for when the rule does not count its occurrences.
    void byIterator(const icalrecurrencetype& rule) {
        icalrecur_iterator* iterator = icalrecur_iterator_new(rule, dtstart_);
        if (!iterator)
            return;
        if (rule.count == 0 && firstDay_ > dateOf(dtstart_)) {
            icaltimetype from = dtstart_;
            from.year = firstDay_.year();
            from.month = firstDay_.month();
            from.day = firstDay_.day();
            icalrecur_iterator_set_start(iterator, from);
        }
        for (icaltimetype t = icalrecur_iterator_next(iterator);
             !icaltime_is_null_time(t) && dateOf(t) <= lastDay_ && step() && offer(t);
             t = icalrecur_iterator_next(iterator)) {
        }
        icalrecur_iterator_free(iterator);
    }

    // A rule that repeats within a day, unfolded day by day: the day parts pick the days,
    // the time parts and the interval the times of each.
    void byDays(const icalrecurrencetype& rule) {
        const DayParts days(rule);
        const int unit = rule.freq == ICAL_SECONDLY_RECURRENCE   ? 1
                         : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                                                                 : 3600;
        const qint64 stride = qint64(std::max<short>(rule.interval, 1)) * unit;
        const std::vector<int> hours =
            timeValues(rule.by_hour, ICAL_BY_HOUR_SIZE, 24, true, dtstart_.hour);
        const std::vector<int> minutes =
            timeValues(rule.by_minute, ICAL_BY_MINUTE_SIZE, 60, unit <= 60, dtstart_.minute);
        const std::vector<int> seconds =
            timeValues(rule.by_second, ICAL_BY_SECOND_SIZE, 60, unit == 1, dtstart_.second);
        const qint64 startSeconds = wallSeconds(dtstart_);
        const qint64 startSlot = slotOf(startSeconds, unit);
        int counted = 0;
        QDate day = dateOf(dtstart_);
        // Without a count, the days before those asked for need no walk.
        if (rule.count == 0 && firstDay_ > day)
            day = firstDay_;
        for (; day.isValid() && day <= lastDay_; day = day.addDays(1)) {
            if (!step())
                return;
            if (!days.match(day))
                continue;
            const qint64 dayStart = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            for (const int h : hours)
                for (const int m : minutes)
                    for (const int s : seconds) {
                        const qint64 at = dayStart + h * 3600 + m * 60 + s;
                        if (at < startSeconds || (slotOf(at, unit) - startSlot) % stride != 0)
                            continue;
                        if (!step())
                            return;
                        icaltimetype t = dtstart_;
                        t.year = day.year();
                        t.month = day.month();
                        t.day = day.day();
                        t.hour = h;
                        t.minute = m;
                        t.second = s;
                        if (beyondUntil(rule, t))
                            return;
                        if (!offer(t) || (rule.count > 0 && ++counted >= rule.count))
                            return;
                    }
        }
    }

    Unfolded outcome() const { return outcome_; }

private:
    icalcomponent* event_;
    icaltimetype dtstart_;
    QDate firstDay_;
    QDate lastDay_;
    const std::function<bool(const icaltimetype&)>& visit_;
    qint64& steps_;
    const RepeatLimits& limits_;
    Unfolded outcome_ = Unfolded::Whole;
};

// An exclusion rule that repeats within a day would make each exclusion test step through
// libical's endless loop; such rules (long out of the standard) are dropped.
void dropEndlessExclusions(icalcomponent* event) {
    std::vector<icalproperty*> endless;
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXRULE_PROPERTY))
        if (withinDay(icalproperty_get_exrule(p).freq))
            endless.push_back(p);
    for (icalproperty* p : endless) {
        icalcomponent_remove_property(event, p);
        icalproperty_free(p);
    }
}

} // namespace

Unfolded unfoldStarts(icalcomponent* event, const QDate& firstDay, const QDate& lastDay,
                      const std::function<bool(const icaltimetype&)>& visit,
                      const RepeatLimits& limits) {
    dropEndlessExclusions(event);
    icaltimetype dtstart = icalcomponent_get_dtstart(event);
    qint64 steps = 0;
    RuleWalk walk(event, dtstart, firstDay, lastDay, visit, steps, limits);
    const QDate startDay = dateOf(dtstart);
    if (startDay >= firstDay && startDay <= lastDay &&
        !icalproperty_recurrence_is_excluded(event, &dtstart, &dtstart) && !visit(dtstart))
        return Unfolded::Stopped;

    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (withinDay(rule.freq))
            walk.byDays(rule);
        else
            walk.byIterator(rule);
        if (walk.outcome() != Unfolded::Whole)
            return walk.outcome();
    }
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype date = icalproperty_get_rdate(p);
        const icaltimetype t = icaltime_is_null_time(date.time) ? date.period.start : date.time;
        if (!icaltime_is_null_time(t) && (!walk.step() || !walk.offer(t)))
            return walk.outcome();
    }
    return Unfolded::Whole;
}

bool repeatsFinitely(icalcomponent* event) {
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (rule.count == 0 && icaltime_is_null_time(rule.until))
            return false;
    }
    return true;
}

} // namespace store::calendar
