#pragma once

#include <QDate>
#include <QString>

namespace store {

// One schedule entry: a record of the schedule table as every reader and writer of the
// program holds it. Its fields and their columns are described once, in schedule::fields().
struct ScheduleEntry {
    qint64 id = 0;
    QDate date; // null when the entry has no day
    QString title;
    QString key1;
    QString key2;
    QString text; // the schedule text, with the line breaks the user typed

    bool operator==(const ScheduleEntry&) const = default;
};

} // namespace store
