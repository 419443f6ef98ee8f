#include "CalendarExport.h"

#include "common/LineBreaks.h"
#include "store/ScheduleTable.h"

#include <cstdlib>
#include <libical/ical.h>
#include <memory>

namespace report {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

QByteArray serialized(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    const QByteArray bytes(text);
    std::free(text);
    return bytes;
}

icaltimetype dayOf(const QDate& date) {
    icaltimetype day = icaltime_null_date();
    day.year = date.year();
    day.month = date.month();
    day.day = date.day();
    return day;
}

// The calendar component without events, as libical writes it.
QByteArray emptyCalendar() {
    const Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Mirte//ミルテ手帳//JA"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    return serialized(calendar.get());
}

const QByteArray calendarEndLine = "END:VCALENDAR\r\n";
const QByteArray eventEndLine = "END:VEVENT\r\n";

// One value of a text list, escaped as RFC 5545 asks: a backslash, a comma or a semicolon
// inside it gets a backslash, so that a reader takes it as part of the value; a line break
// becomes "\n".
QByteArray escapedListValue(const QString& value) {
    QByteArray escaped;
    for (const char c : common::withLineFeeds(value).toUtf8()) {
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        if (c == '\\' || c == ',' || c == ';')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A content line folded as RFC 5545 asks: at most 75 octets a line, each further line
// beginning with a blank, never inside a character's UTF-8 sequence.
QByteArray foldedLine(const QByteArray& line) {
    QByteArray folded;
    qsizetype width = 0;
    for (qsizetype i = 0; i < line.size();) {
        qsizetype next = i + 1;
        while (next < line.size() && (uchar(line[next]) & 0xC0) == 0x80)
            ++next;
        if (width + (next - i) > 75) {
            folded += "\r\n ";
            width = 1;
        }
        folded += line.mid(i, next - i);
        width += next - i;
        i = next;
    }
    return folded + "\r\n";
}

// The texts of CATEGORIES as one property, each text one category. libical writes a list
// value without escaping its commas and semicolons, so this line is written here.
QByteArray categoriesLine(const QStringList& categories) {
    QList<QByteArray> values;
    for (const QString& category : categories)
        if (!category.isEmpty())
            values.append(escapedListValue(category));
    if (values.isEmpty())
        return {};
    return foldedLine("CATEGORIES:" + values.join(','));
}

// A text property: the title's SUMMARY always, so that a calendar lists the event even
// without one; any other only when it holds something. libical writes each line break of
// the text as the escape "\n".
void addTextProperty(icalcomponent* event, const char* name, const QString& text) {
    const icalproperty_kind kind = icalproperty_string_to_kind(name);
    if (text.isEmpty() && kind != ICAL_SUMMARY_PROPERTY)
        return;
    icalproperty* property = icalproperty_new(kind);
    icalproperty_set_value(property,
                           icalvalue_new_text(common::withLineFeeds(text).toUtf8().constData()));
    icalcomponent_add_property(event, property);
}

} // namespace

QByteArray calendarStart() {
    const QByteArray whole = emptyCalendar();
    return whole.left(whole.lastIndexOf(calendarEndLine));
}

QByteArray calendarEnd() {
    return calendarEndLine;
}

QString calendarUid(qint64 id) {
    return QStringLiteral("mirte-entry-%1").arg(id);
}

QByteArray calendarEvent(const ScheduleEntry& entry, const QDateTime& stamp) {
    if (!entry.date.isValid())
        return {};
    const Component event(icalcomponent_new_vevent());
    icalcomponent* e = event.get();
    icalcomponent_add_property(e, icalproperty_new_uid(calendarUid(entry.id).toUtf8()));
    icalcomponent_add_property(e,
                               icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                                   stamp.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(e, icalproperty_new_dtstart(dayOf(entry.date)));
    icalcomponent_add_property(e, icalproperty_new_dtend(dayOf(entry.date.addDays(1))));
    // Each text field goes into the property the field names.
    QStringList categories;
    for (const store::schedule::EntryField& field : store::schedule::FIELDS) {
        if (!field.text)
            continue;
        if (qstrcmp(field.calendarProperty, "CATEGORIES") == 0)
            categories.append(entry.*field.text);
        else
            addTextProperty(e, field.calendarProperty, entry.*field.text);
    }
    QByteArray bytes = serialized(e);
    bytes.insert(bytes.lastIndexOf(eventEndLine), categoriesLine(categories));
    return bytes;
}

} // namespace report
