#pragma once

#include "ScheduleEntries.h"

#include <QByteArray>
#include <QDateTime>

namespace report {

// Records as an iCalendar file (RFC 5545), written by libical: the calendar's opening lines,
// then one all-day event per dated record, then its closing line. An event carries the day
// (DTSTART;VALUE=DATE and the next day as DTEND), the title as SUMMARY, the text as
// DESCRIPTION, both keys as one CATEGORIES property (each key one category) and a UID made
// from the record's ID, so that importing the same record again updates its event instead of
// adding one. The texts must hold no character the format forbids (replaceUnwritable).
QByteArray calendarStart();
// Empty for a record without a date: an event needs a day.
QByteArray calendarEvent(const ScheduleEntry& entry, const QDateTime& stamp);
QByteArray calendarEnd();

// The UID of a record's event.
QString calendarUid(qint64 id);

} // namespace report
