#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

namespace store {

class Database;

// The one table of KDATA.mdb and its columns, in table order.
namespace schedule {
inline const QString TABLE = QStringLiteral("スケジュール帳");
inline const QString ID = QStringLiteral("ID");
inline const QString DATE = QStringLiteral("日付");
inline const QString TITLE = QStringLiteral("タイトル");
inline const QString KEY1 = QStringLiteral("検索キー１");
inline const QString KEY2 = QStringLiteral("検索キー２");
inline const QString TEXT = QStringLiteral("スケジュール");

inline QStringList columns() {
    return {ID, DATE, TITLE, KEY1, KEY2, TEXT};
}

// The columns the browse grid shows and sorts by: all but the schedule text.
inline QStringList gridColumns() {
    return {ID, DATE, TITLE, KEY1, KEY2};
}

// Every column by name, in table order, for a SELECT list: "ID, 日付, …".
inline QString columnList() {
    return columns().join(QStringLiteral(", "));
}

// The days from `first` to `last`, both included, that hold at least one record. One query
// that looks each day up in the day index, so that its cost follows the number of days and
// not the number of records.
QSet<QDate> daysWithEntries(Database& db, const QDate& first, const QDate& last);

// Creates a new, plain database file at `path` holding the empty table and its indexes.
// Refuses to touch a file that already exists.
void createEmptyDatabase(const QString& path);
} // namespace schedule

} // namespace store
