#pragma once

#include "store/ScheduleEntry.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace store {
class Database;
class Statement;
} // namespace store

namespace report {

using store::ScheduleEntry;

// A range of days, both ends included.
struct DayRange {
    QDate first;
    QDate last;
};

// The IDs of the records of `db`, in the report's order: those dated within `days`, or all
// of them (undated ones too) when no range is given. In date order, records of the same day
// in the order they were written, undated records last. Only the index on the date is read,
// so even a large book's IDs come quickly. Throws store::StoreError when `db` holds no
// schedule table.
// At most `limit` of them, the first, when given.
std::vector<qint64> entryIds(store::Database& db, const std::optional<DayRange>& days,
                             std::optional<size_t> limit = std::nullopt);
// How many records entryIds() lists, counted by SQLite on the index on the date.
qint64 entryCount(store::Database& db, const std::optional<DayRange>& days);

// Reads single records by ID from the database file `path` (read-only, with `password`).
class EntryLookup {
public:
    // Throws store::StoreError when `db` holds no schedule table.
    explicit EntryLookup(std::unique_ptr<store::Database> db);
    ~EntryLookup();
    // The record `id`; an entry with ID 0 when there is none (deleted meanwhile).
    ScheduleEntry byId(qint64 id);
    store::Database& database() { return *db_; }

private:
    std::unique_ptr<store::Database> db_;
    std::unique_ptr<store::Statement> query_;
};

// Opens the database file `path` for reading only. Throws store::StoreError when it cannot.
std::unique_ptr<store::Database> openForReading(const QString& path, const QString& password);

// Every record entryIds() lists, read into memory.
QVector<ScheduleEntry> readEntries(const QString& path, const QString& password,
                                   const std::optional<DayRange>& days = std::nullopt);

// The same records in the same order, each handed to `each` as soon as it is read, until
// `each` returns false: a book of any size is gone through without holding its records.
void forEachEntry(const QString& path, const QString& password, const std::optional<DayRange>& days,
                  const std::function<bool(const ScheduleEntry&)>& each);

} // namespace report
