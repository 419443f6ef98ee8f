#include "store/calendar/CalendarFile.h"

#include "store/calendar/CalendarLines.h"
#include "store/calendar/Recurrence.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <cstring>
#include <libical/ical.h>
#include <set>

namespace store::calendar {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};
using Parser = std::unique_ptr<icalparser, ParserFree>;

// Hands one content line to libical, on a copy of its own: the parser takes a writable line
// and keeps nothing of it once it returns, so the copy goes with this call. The component when
// the line completes one.
icalcomponent* addLine(icalparser* parser, const QByteArray& line) {
    const std::unique_ptr<char, decltype(&std::free)> copy(
        static_cast<char*>(std::malloc(size_t(line.size()) + 1)), &std::free);
    std::memcpy(copy.get(), line.constData(), size_t(line.size()) + 1);
    return icalparser_add_line(parser, copy.get());
}

// How the start of an event is tied to the clock.
enum class Clock {
    Day,       // a date without a time
    Floating,  // a time on any clock: the local one
    Zoned,     // UTC or a zone libical knows (from the file or its own data)
    SystemZone // a zone only the system's time-zone data knows
};

struct Start {
    Clock clock = Clock::Floating;
    QTimeZone zone; // for SystemZone
};

QString tzidOf(icalproperty* property) {
    icalparameter* tzid =
        property ? icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) : nullptr;
    return tzid ? QString::fromUtf8(icalparameter_get_tzid(tzid)) : QString();
}

Start startOf(const icaltimetype& t, icalproperty* property) {
    if (t.is_date)
        return {Clock::Day, {}};
    if (t.zone)
        return {Clock::Zoned, {}};
    const QTimeZone zone(tzidOf(property).toUtf8());
    if (zone.isValid())
        return {Clock::SystemZone, zone};
    return {Clock::Floating, {}};
}

QDateTime wallClock(const icaltimetype& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
}

// A moment as the user's own clock shows it. `wall` holds the fields as written (a zoned time
// in UTC).
QDateTime localOf(const QDateTime& wall, const Start& start) {
    switch (start.clock) {
    case Clock::Day:
    case Clock::Floating:
        return QDateTime(wall.date(), wall.time());
    case Clock::Zoned:
        return wall.toLocalTime();
    case Clock::SystemZone:
        return QDateTime(wall.date(), wall.time(), start.zone).toLocalTime();
    }
    return {};
}

// A time as libical wrote it, in UTC for a zoned one: what libical's own unfolding of a
// repeating event yields.
QDateTime asWritten(const icaltimetype& t) {
    if (t.zone && !t.is_date)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(t, t.zone), Qt::UTC);
    return wallClock(t);
}

QString keyOf(const QDateTime& written, Clock clock) {
    switch (clock) {
    case Clock::Day:
        return written.toString(QStringLiteral("yyyyMMdd"));
    case Clock::Zoned:
        return written.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    default:
        return written.toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    }
}

bool usable(const icaltimetype& t) {
    return !icaltime_is_null_time(t) && icaltime_is_valid_time(t) && t.year >= 1 &&
           t.year <= 9999 && QDate(t.year, t.month, t.day).isValid();
}

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// "10:00–11:30", with the end's day when it ends on another day.
QString timeSpan(const QDateTime& start, const QDateTime& end) {
    const QString from = start.toString(QStringLiteral("HH:mm"));
    if (!end.isValid() || end <= start)
        return from;
    if (end.date() != start.date())
        return from + QChar(0x2013) + end.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    return from + QChar(0x2013) + end.toString(QStringLiteral("HH:mm"));
}

// What an event says, apart from when it happens.
struct EventTexts {
    QString uid;
    int sequence = 0;
    QString lastModified;
    QString title;
    QStringList categories;
    QString description;
    QString location;
};

EventTexts textsOf(icalcomponent* event, const QStringList& categories) {
    EventTexts texts;
    texts.uid = text(icalcomponent_get_uid(event));
    texts.sequence = icalcomponent_get_sequence(event);
    if (texts.sequence < 0)
        texts.sequence = 0;
    if (icalproperty* modified =
            icalcomponent_get_first_property(event, ICAL_LASTMODIFIED_PROPERTY)) {
        const icaltimetype t = icalproperty_get_lastmodified(modified);
        if (usable(t))
            texts.lastModified = keyOf(asWritten(t), Clock::Zoned);
    }
    texts.title = text(icalcomponent_get_summary(event));
    texts.categories = categories;
    texts.description = text(icalcomponent_get_description(event));
    texts.location = text(icalcomponent_get_location(event));
    return texts;
}

// An event without a UID is known by what it says and when it starts, so that each such
// event keeps an entry of its own and importing the file again finds it.
QString standInUid(const EventTexts& texts, const icaltimetype& start) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part :
         {QString::fromLatin1(icaltime_as_ical_string(start)), texts.title,
          texts.categories.join(QChar(0)), texts.description, texts.location}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return QStringLiteral("no-uid-") + QString::fromLatin1(hash.result().toHex());
}

// The text with every line break as CR LF, in one pass: a lone LF gains its CR.
QString withCrLf(const QString& text) {
    qsizetype at = text.indexOf(QLatin1Char('\n'));
    if (at < 0)
        return text;
    QString result;
    result.reserve(text.size() + text.size() / 8 + 8);
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1)) {
        result.append(QStringView(text).sliced(from, at - from));
        if (at == 0 || text[at - 1] != QLatin1Char('\r'))
            result.append(QLatin1Char('\r'));
        from = at;
    }
    result.append(QStringView(text).sliced(from));
    return result;
}

// The entry of one occurrence: its day, and as its text the description, the place and, for
// a timed one, the time span.
CalendarEntry entryOf(const EventTexts& texts, const QString& recurrenceKey, const QDateTime& start,
                      const QDateTime& end, bool timed) {
    CalendarEntry entry;
    entry.uid = texts.uid;
    entry.recurrenceKey = recurrenceKey;
    entry.sequence = texts.sequence;
    entry.lastModified = texts.lastModified;
    entry.day = start.date();
    entry.title = texts.title;
    entry.key1 = texts.categories.value(0);
    entry.key2 = texts.categories.value(1);
    QStringList parts;
    if (!texts.description.isEmpty())
        parts.append(texts.description);
    if (!texts.location.isEmpty())
        parts.append(QStringLiteral("場所：") + texts.location);
    if (timed)
        parts.append(timeSpan(start, end));
    entry.text = withCrLf(parts.join(QLatin1Char('\n')));
    return entry;
}

bool isRepeating(icalcomponent* event) {
    return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
}

QString kindName(icalcomponent* component) {
    return QString::fromLatin1(icalcomponent_kind_to_string(icalcomponent_isa(component)));
}

} // namespace

struct CalendarFile::Repeating {
    icalcomponent* event; // owned by the holder calendar
    EventTexts texts;
    Start start;
    bool finite;               // every rule ends
    std::set<QString> changed; // occurrences that a changed copy of the event replaces
};

CalendarFile::CalendarFile() = default;
CalendarFile::~CalendarFile() = default;

namespace {

// Everything a reading keeps while it runs: the calendar that holds the file's time zones
// and the repeating events, so that libical finds each zone an event names.
struct Reading {
    Component holder{icalcomponent_new_vcalendar()};
    std::map<std::pair<QString, QString>, int> changedOccurrences; // (uid, key) → count
};

void throwBroken(int line, bool notCalendar = false) {
    throw CalendarFileError{line, notCalendar};
}

// Whether the file may hold a VTIMEZONE component: a value "VTIMEZONE", in any letter case.
bool mentionsTimeZone(const QByteArray& bytes) {
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while ((at = static_cast<const char*>(std::memchr(at, ':', size_t(end - at))))) {
        ++at;
        if (end - at >= 9 && qstrnicmp(at, "VTIMEZONE", 9) == 0)
            return true;
    }
    return false;
}

// Reads the file's VTIMEZONE components into the holder first: an event may come before
// the zone it names.
void readTimeZones(const QByteArray& bytes, icalcomponent* holder) {
    ContentLines lines(bytes);
    QByteArray line;
    QByteArray name;
    int number = 0;
    int depth = 0;
    bool inZone = false;
    Parser parser(icalparser_new());
    while (lines.next(line, number)) {
        if (isComponentLine(line, "BEGIN", name)) {
            ++depth;
            if (depth == 2 && name == "VTIMEZONE")
                inZone = true;
        }
        if (inZone) {
            if (icalcomponent* zone = addLine(parser.get(), line)) {
                if (icalcomponent_isa(zone) == ICAL_VTIMEZONE_COMPONENT)
                    icalcomponent_add_component(holder, zone);
                else
                    icalcomponent_free(zone);
            }
        }
        if (isComponentLine(line, "END", name)) {
            if (depth == 2)
                inZone = false;
            --depth;
        }
    }
}

} // namespace

std::unique_ptr<CalendarFile> CalendarFile::read(const QByteArray& bytes,
                                                 const std::function<bool(qint64)>& progress) {
    std::unique_ptr<CalendarFile> file(new CalendarFile);
    Reading reading;
    // Most files carry no zones of their own; theirs need no second pass.
    if (mentionsTimeZone(bytes))
        readTimeZones(bytes, reading.holder.get());

    ContentLines lines(bytes);
    Parser parser(icalparser_new());
    QByteArray line;
    QByteArray name;
    int number = 0;
    std::vector<QByteArray> open; // the components around the current line
    bool sawCalendar = false;
    QStringList categories;
    QDate first;
    QDate lastSingle;
    QDate lastRepeating;
    int sinceProgress = 0;

    auto take = [&](icalcomponent* component) {
        Component owned(component);
        const icalcomponent_kind kind = icalcomponent_isa(component);
        if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VJOURNAL_COMPONENT) {
            ++file->skipped_[kindName(component)];
            return;
        }
        for (icalcomponent* inner =
                 icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             inner; inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            ++file->skipped_[kindName(inner)];
        // Inside the holder, libical finds the zones the event's times name.
        icalcomponent_add_component(reading.holder.get(), owned.release());
        icalproperty* startProperty =
            icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
        const icaltimetype dtstart = icalcomponent_get_dtstart(component);
        if (!startProperty || !usable(dtstart)) {
            ++file->skipped_[kindName(component)];
            icalcomponent_remove_component(reading.holder.get(), component);
            icalcomponent_free(component);
            return;
        }
        const Start start = startOf(dtstart, startProperty);
        EventTexts texts = textsOf(component, categories);
        if (texts.uid.isEmpty())
            texts.uid = standInUid(texts, dtstart);
        const QDateTime startTime = localOf(asWritten(dtstart), start);
        if (kind == ICAL_VEVENT_COMPONENT && isRepeating(component)) {
            file->repeating_.push_back({component, texts, start, repeatsFinitely(component), {}});
            first = first.isValid() ? std::min(first, startTime.date()) : startTime.date();
            lastRepeating = lastRepeating.isValid() ? std::max(lastRepeating, startTime.date())
                                                    : startTime.date();
            return;
        }
        QString key;
        if (icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY)) {
            const icaltimetype id = icalcomponent_get_recurrenceid(component);
            if (usable(id))
                key = keyOf(asWritten(id), startOf(id, icalcomponent_get_first_property(
                                                           component, ICAL_RECURRENCEID_PROPERTY))
                                               .clock);
        }
        // The end is DTEND, or DTSTART with the DURATION added, in the start's zone.
        QDateTime endTime;
        const icaltimetype dtend = icalcomponent_get_dtend(component);
        icalproperty* endProperty =
            icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);
        if (usable(dtend))
            endTime = localOf(asWritten(dtend),
                              startOf(dtend, endProperty ? endProperty : startProperty));
        file->single_.push_back(entryOf(texts, key, startTime, endTime, start.clock != Clock::Day));
        if (!key.isEmpty())
            ++reading.changedOccurrences[{texts.uid, key}];
        // A changed occurrence belongs to its repeating event, not to the span of the others.
        const QDate day = startTime.date();
        if (key.isEmpty()) {
            first = first.isValid() ? std::min(first, day) : day;
            lastSingle = lastSingle.isValid() ? std::max(lastSingle, day) : day;
        }
        icalcomponent_remove_component(reading.holder.get(), component);
        icalcomponent_free(component);
    };

    while (lines.next(line, number)) {
        if (progress && ++sinceProgress == 2000) {
            sinceProgress = 0;
            if (!progress(lines.position()))
                return nullptr;
        }
        if (line.isEmpty())
            continue;
        if (open.empty()) {
            if (!isComponentLine(line, "BEGIN", name) || name != "VCALENDAR")
                throwBroken(number, !sawCalendar);
            sawCalendar = true;
            open.push_back(name);
            continue;
        }
        if (propertyName(line).isEmpty())
            throwBroken(number);
        const bool begins = isComponentLine(line, "BEGIN", name);
        if (begins) {
            open.push_back(name);
            if (open.size() == 2)
                categories.clear();
        }
        const bool inZone = open.size() >= 2 && open[1] == "VTIMEZONE";
        const bool ends = !begins && isComponentLine(line, "END", name);
        if (ends && name != open.back())
            throwBroken(number);
        if (open.size() == 2 && !begins && !ends && hasPropertyName(line, "CATEGORIES"))
            categories += textListValues(line);
        if (open.size() >= 2 && !inZone) {
            icalcomponent* done = addLine(parser.get(), line);
            // libical takes an empty value for an error and leaves the property out; for a
            // text that is no text at all, as the program's own export writes an empty title.
            if (icalparser_get_state(parser.get()) == ICALPARSER_ERROR && !hasEmptyValue(line)) {
                if (done)
                    icalcomponent_free(done);
                throwBroken(number);
            }
            if (done)
                take(done);
        }
        if (ends)
            open.pop_back();
    }
    if (!open.empty() || !sawCalendar)
        throwBroken(open.empty() ? 1 : lines.endLine(), !sawCalendar);

    for (Repeating& repeating : file->repeating_)
        for (const auto& [occurrence, count] : reading.changedOccurrences)
            if (occurrence.first == repeating.texts.uid)
                repeating.changed.insert(occurrence.second);
    if (first.isValid()) {
        const QDate last = lastSingle.isValid() ? std::max(lastSingle, lastRepeating)
                                                : first.addYears(1).addDays(-1);
        file->defaultFirst_ = first;
        file->defaultLast_ = std::min(last, first.addYears(10).addDays(-1));
    }
    file->holder_ = std::shared_ptr<void>(reading.holder.release(), [](void* holder) {
        icalcomponent_free(static_cast<icalcomponent*>(holder));
    });
    return file;
}

bool CalendarFile::hasRepeating() const {
    return !repeating_.empty();
}

Occurrences CalendarFile::occurrences(const QDate& first, const QDate& last,
                                      bool finiteWhole) const {
    Occurrences result;
    if (!first.isValid() || !last.isValid() || last < first)
        return result;
    for (const Repeating& repeating : repeating_) {
        if (result.entries.size() >= size_t(MAX_OCCURRENCES)) {
            ++result.eventsCut;
            continue;
        }
        const bool whole = finiteWhole && repeating.finite;
        const QDate from = whole ? QDate(1, 1, 1) : first;
        const QDate to = whole ? QDate(9999, 12, 31) : last;
        const Start& start = repeating.start;
        // The duration of every occurrence is that of the first.
        const icaltimetype dtstart = icalcomponent_get_dtstart(repeating.event);
        const icaltimetype dtend = icalcomponent_get_dtend(repeating.event);
        const qint64 length =
            usable(dtend) ? asWritten(dtstart).secsTo(asWritten(dtend)) : qint64(0);
        std::set<QString> seen;
        int taken = 0;
        bool full = false;
        // Days as written lie within a day of the days on the local clock.
        const Unfolded unfolded = unfoldStarts(
            repeating.event, from.addDays(-1), to.addDays(1), [&](const icaltimetype& t) {
                const QDateTime written = asWritten(t);
                const QDateTime begins = localOf(written, start);
                if (begins.date() < from || begins.date() > to)
                    return true;
                QString key = keyOf(written, start.clock);
                if (repeating.changed.count(key) || !seen.insert(key).second)
                    return true;
                if (taken == MAX_OCCURRENCES_PER_EVENT ||
                    result.entries.size() >= size_t(MAX_OCCURRENCES)) {
                    full = true;
                    return false;
                }
                ++taken;
                result.entries.push_back(entryOf(repeating.texts, key, begins,
                                                 begins.addSecs(length),
                                                 start.clock != Clock::Day));
                return true;
            });
        if (full || unfolded == Unfolded::Cut)
            ++result.eventsCut;
    }
    return result;
}

} // namespace store::calendar
