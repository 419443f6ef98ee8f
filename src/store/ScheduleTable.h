#pragma once

#include "store/ScheduleEntry.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace store {

class Database;
class Statement;

// The one table of KDATA.mdb and its columns, in table order.
namespace schedule {
inline const QString TABLE = QStringLiteral("スケジュール帳");
inline const QString ID = QStringLiteral("ID");
inline const QString DATE = QStringLiteral("日付");
inline const QString TITLE = QStringLiteral("タイトル");
inline const QString KEY1 = QStringLiteral("検索キー１");
inline const QString KEY2 = QStringLiteral("検索キー２");
inline const QString TEXT = QStringLiteral("スケジュール");

// What a field holds, which decides how it is stored, shown, searched and exported.
enum class FieldKind {
    Id,   // the whole number the store gives; the first column
    Day,  // a calendar day, kept as ISO text ("1999-11-27")
    Line, // one line of text; searched, sorted and compared without regard to letter case
    Long, // several lines of text; searched for words, never used in a condition
};

// One field of a schedule entry: its column, what it holds, where its value lives in
// ScheduleEntry, and what the grid and the calendar export make of it. The browse grid's
// header and the CSV export's header are the column name itself.
struct EntryField {
    QString column;
    FieldKind kind;
    QString ScheduleEntry::*text; // the member of a Line or Long field; null for ID and day
    int gridWidth;                // twips in the browse grid; 0 when the grid does not show it
    // The iCalendar property that carries a text field; the fields that name CATEGORIES make
    // one list. The export writes the ID and the day as the event's UID and its day itself.
    const char* calendarProperty;
};

// Every field of an entry, in table order. A new field is its column's name above, one line
// here, one member of ScheduleEntry and one step of the book's layout (Layout.cpp). The grid's
// widths leave room for a Long Date and a few words of a title; its last column takes what
// is left.
inline const EntryField FIELDS[] = {
    {ID, FieldKind::Id, nullptr, 540, ""},
    {DATE, FieldKind::Day, nullptr, 1500, ""},
    {TITLE, FieldKind::Line, &ScheduleEntry::title, 1380, "SUMMARY"},
    {KEY1, FieldKind::Line, &ScheduleEntry::key1, 1020, "CATEGORIES"},
    {KEY2, FieldKind::Line, &ScheduleEntry::key2, 1020, "CATEGORIES"},
    {TEXT, FieldKind::Long, &ScheduleEntry::text, 0, "DESCRIPTION"},
};

// The field of `column`, or null when the table has no such column.
const EntryField* fieldOf(const QString& column);

// Every column, in table order.
const QStringList& columns();

// The fields the browse grid shows and sorts by, in grid order: those with a width. A grid
// row reads these alone, without the long texts.
const std::vector<const EntryField*>& gridFields();
const QStringList& gridColumns();

// Every column by name, in table order, for a SELECT list: "ID, 日付, …".
const QString& columnList();

// The entry of the current row of a statement that selects columnList().
ScheduleEntry entryOfRow(const Statement& row);

// The values the table keeps for `entry`, in table order: days as ISO text, empty texts as
// NULL.
QVariantList storedValues(const ScheduleEntry& entry);

// "INSERT INTO スケジュール帳 (ID, 日付, …) VALUES (?, ?, …)": every column, the ID included,
// for storedValues().
const QString& insertWithIdSql();

// The days from `first` to `last`, both included, that hold at least one record. One query
// that looks each day up in the day index, so that its cost follows the number of days and
// not the number of records.
QSet<QDate> daysWithEntries(Database& db, const QDate& first, const QDate& last);

// Creates a new, plain database file at `path` holding the empty table and its indexes.
// Refuses to touch a file that already exists.
void createEmptyDatabase(const QString& path);
} // namespace schedule

} // namespace store
