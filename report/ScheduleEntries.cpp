#include "ScheduleEntries.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/Layout.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

namespace report {

namespace {

const QString selectAll = QStringLiteral("SELECT ") + store::schedule::columnList() +
                          QStringLiteral(" FROM ") + store::schedule::TABLE + QLatin1Char(' ');
const QString inRange = QStringLiteral("WHERE 日付 BETWEEN ? AND ? ");
const QString inDateOrder = QStringLiteral("ORDER BY 日付 IS NULL, 日付, ID");

// A database that opens but refuses the query lacks the schedule table or its columns.
store::Statement prepareOrRefuse(store::Database& db, const QString& sql) {
    try {
        return db.prepare(sql);
    } catch (const store::StoreError& error) {
        throw store::StoreError(error.message(), store::StoreError::Cause::NotScheduleBook);
    }
}

} // namespace

QVector<ScheduleEntry> readEntries(const QString& path, const QString& password,
                                   const std::optional<DayRange>& days) {
    QVector<ScheduleEntry> entries;
    forEachEntry(path, password, days, [&entries](const ScheduleEntry& entry) {
        entries.append(entry);
        return true;
    });
    return entries;
}

void forEachEntry(const QString& path, const QString& password, const std::optional<DayRange>& days,
                  const std::function<bool(const ScheduleEntry&)>& each) {
    store::OpenMode mode;
    mode.readOnly = true;
    const auto db = store::Database::open(path, password, mode);
    store::layout::requireKnown(*db);
    store::Statement query =
        prepareOrRefuse(*db, selectAll + (days ? inRange : QString()) + inDateOrder);
    if (days) {
        query.bind(1, store::dates::isoText(days->first));
        query.bind(2, store::dates::isoText(days->last));
    }
    while (query.step())
        if (!each(entryOfRow(query)))
            return;
}

ScheduleEntry entryOfRow(const store::Statement& row) {
    ScheduleEntry entry;
    entry.id = row.columnInt64(0);
    entry.date = store::dates::parse(row.column(1).toString()).value_or(QDate());
    entry.title = row.column(2).toString();
    entry.key1 = row.column(3).toString();
    entry.key2 = row.column(4).toString();
    entry.text = row.column(5).toString();
    return entry;
}

} // namespace report
