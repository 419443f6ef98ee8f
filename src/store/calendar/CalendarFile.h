#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace store::calendar {

// One entry made from a calendar event, with what identifies the event.
struct CalendarEntry {
    QString uid;
    // The start of one occurrence of a repeating event ("20260105", "20260105T100000" or, for
    // a time in a known zone, "20260105T010000Z"); empty for an event that does not repeat.
    QString recurrenceKey;
    int sequence = 0;
    QString lastModified; // UTC, "20260101T101010Z", empty when the event carries none
    QDate day;            // in the local time zone
    QString title;
    QString key1;
    QString key2;
    QString text; // line breaks as CR LF
};

// How many entries repeating events may become: a rule that repeats every second, or counts
// to millions, is cut off there rather than fill the book.
constexpr int MAX_OCCURRENCES_PER_EVENT = 10'000;
constexpr int MAX_OCCURRENCES = 100'000;

// The occurrences of the repeating events, and how many of those events were cut off at a
// limit before their last occurrence.
struct Occurrences {
    std::vector<CalendarEntry> entries;
    int eventsCut = 0;
};

// A file that is no iCalendar file, or is broken: nothing of it is taken.
struct CalendarFileError {
    int line = 0; // the physical line the reading stopped at (1-based)
    bool notCalendar = false;
};

// An iCalendar file read into entries. Every VEVENT and VJOURNAL becomes one entry, each
// occurrence of a repeating one (RRULE, RDATE, EXDATE) one entry within the days asked for;
// a changed occurrence (RECURRENCE-ID) takes the place of the one it changes. Other
// components are counted by kind and skipped.
class CalendarFile {
public:
    // Throws CalendarFileError. `progress` gets the bytes read so far and may return false to
    // stop; the reading then returns nothing.
    static std::unique_ptr<CalendarFile>
    read(const QByteArray& bytes, const std::function<bool(qint64 done)>& progress = {});
    ~CalendarFile();
    CalendarFile(const CalendarFile&) = delete;
    CalendarFile& operator=(const CalendarFile&) = delete;

    // The entries of events that do not repeat, in file order.
    const std::vector<CalendarEntry>& single() const { return single_; }
    bool hasRepeating() const;
    // The days a repeating event is unfolded over unless the user says otherwise: the span of
    // the file's other events (or a year from the first repetition when there are none), at
    // most ten years.
    QDate defaultFirst() const { return defaultFirst_; }
    QDate defaultLast() const { return defaultLast_; }
    // The occurrences of the repeating events that fall on the days from `first` to `last`;
    // with `finiteWhole`, a series that ends (COUNT, UNTIL) is taken whole whatever its days.
    // At most MAX_OCCURRENCES_PER_EVENT of one event and MAX_OCCURRENCES in all.
    Occurrences occurrences(const QDate& first, const QDate& last, bool finiteWhole = false) const;

    // Components skipped, by kind ("VTODO", "VALARM", …); a VEVENT or VJOURNAL without a day
    // counts under its kind too.
    const std::map<QString, int>& skipped() const { return skipped_; }

private:
    struct Repeating;
    CalendarFile();

    std::shared_ptr<void> holder_; // the calendar that holds the zones and repeating events
    std::vector<CalendarEntry> single_;
    std::vector<Repeating> repeating_;
    std::map<QString, int> skipped_;
    QDate defaultFirst_;
    QDate defaultLast_;
};

} // namespace store::calendar
