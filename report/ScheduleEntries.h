#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace store {
class Statement;
}

namespace report {

// One schedule record as the report prints it.
struct ScheduleEntry {
    qint64 id = 0;
    QDate date; // null when the record has no date
    QString title;
    QString key1;
    QString key2;
    QString text;
};

// A range of days, both ends included.
struct DayRange {
    QDate first;
    QDate last;
};

// Reads the records of the database file `path`, opened read-only with `password`: those
// dated within `days`, or all of them (undated ones too) when no range is given. In date
// order, records of the same day in the order they were written, undated records last.
// Throws store::StoreError when the file cannot be opened or read.
QVector<ScheduleEntry> readEntries(const QString& path, const QString& password,
                                   const std::optional<DayRange>& days = std::nullopt);

// The same records in the same order, each handed to `each` as soon as it is read, until
// `each` returns false: a book of any size is gone through without holding its records.
void forEachEntry(const QString& path, const QString& password, const std::optional<DayRange>& days,
                  const std::function<bool(const ScheduleEntry&)>& each);

// The record of the current row of a statement that selects every column in table order
// (store::schedule::columnList()).
ScheduleEntry entryOfRow(const store::Statement& row);

} // namespace report
