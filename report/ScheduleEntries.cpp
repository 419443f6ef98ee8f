#include "ScheduleEntries.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/Layout.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

namespace report {

namespace {

const QString inRange = QStringLiteral("WHERE 日付 BETWEEN ? AND ? ");
// The index on the date holds each day's records in ID order, so neither order needs a sort.
const QString datedInOrder = QStringLiteral("WHERE 日付 IS NOT NULL ORDER BY 日付, ID");
const QString undatedInOrder = QStringLiteral("WHERE 日付 IS NULL ORDER BY ID");

// A database that opens but refuses the query lacks the schedule table or its columns.
std::unique_ptr<store::Statement> prepareOrRefuse(store::Database& db, const QString& sql) {
    try {
        return std::make_unique<store::Statement>(db.prepare(sql));
    } catch (const store::StoreError& error) {
        throw store::StoreError(error.message(), store::StoreError::Cause::NotScheduleBook);
    }
}

} // namespace

std::unique_ptr<store::Database> openForReading(const QString& path, const QString& password) {
    store::OpenMode mode;
    mode.readOnly = true;
    auto db = store::Database::open(path, password, mode);
    // Books of every layout this program knows are read as they are; a newer one is refused.
    store::layout::requireKnown(*db);
    return db;
}

namespace {

// Steps the statements that select `columns` of the records in the report's order, dated
// first and undated last, handing each row to `take` until it returns false.
template <typename Take>
void walkInOrder(store::Database& db, const QString& columns, const std::optional<DayRange>& days,
                 Take take) {
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                           store::schedule::TABLE + QLatin1Char(' ');
    const QStringList statements =
        days ? QStringList{select + inRange + QStringLiteral("ORDER BY 日付, ID")}
             : QStringList{select + datedInOrder, select + undatedInOrder};
    for (const QString& sql : statements) {
        const auto query = prepareOrRefuse(db, sql);
        if (days) {
            query->bind(1, store::dates::isoText(days->first));
            query->bind(2, store::dates::isoText(days->last));
        }
        while (query->step())
            if (!take(*query))
                return;
    }
}

} // namespace

std::vector<qint64> entryIds(store::Database& db, const std::optional<DayRange>& days,
                             std::optional<size_t> limit) {
    std::vector<qint64> ids;
    walkInOrder(db, QStringLiteral("ID"), days, [&](const store::Statement& row) {
        ids.push_back(row.columnInt64(0));
        return !limit || ids.size() < *limit;
    });
    return ids;
}

qint64 entryCount(store::Database& db, const std::optional<DayRange>& days) {
    qint64 count = 0;
    walkInOrder(db, QStringLiteral("COUNT(*)"), days, [&](const store::Statement& row) {
        count += row.columnInt64(0);
        return true;
    });
    return count;
}

EntryLookup::EntryLookup(std::unique_ptr<store::Database> db)
    : db_(std::move(db)),
      query_(prepareOrRefuse(*db_, QStringLiteral("SELECT ") + store::schedule::columnList() +
                                       QStringLiteral(" FROM ") + store::schedule::TABLE +
                                       QStringLiteral(" WHERE ID = ?"))) {}

EntryLookup::~EntryLookup() = default;

ScheduleEntry EntryLookup::byId(qint64 id) {
    query_->reset();
    query_->bind(1, id);
    return query_->step() ? store::schedule::entryOfRow(*query_) : ScheduleEntry{};
}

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
    const auto db = openForReading(path, password);
    walkInOrder(*db, store::schedule::columnList(), days, [&](const store::Statement& row) {
        return each(store::schedule::entryOfRow(row));
    });
}

} // namespace report
