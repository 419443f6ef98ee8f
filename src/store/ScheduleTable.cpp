/*
 * Converts between rows of the schedule table and ScheduleEntry values, creates new empty books,
 * and finds which days hold entries. entryOfRow and storedValues both walk FIELDS in table order,
 * so a row selected through columnList() and the values bound to insertWithIdSql() line up column
 * by column. createEmptyDatabase writes the whole current layout under a temporary name and
 * renames it into place only after every statement succeeded. daysWithEntries lets SQL generate
 * the days and checks each against the table.
 */
#include "store/ScheduleTable.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/Layout.h"
#include "store/StoreError.h"

#include <QFile>
#include <sqlite3.h>
#include <vector>

namespace store::schedule {

ScheduleEntry entryOfRow(const Statement& row) {
    ScheduleEntry entry;
    // The column index moves once per field, so the statement must select its columns in FIELDS
    // order.
    int column = 0;
    for (const EntryField& field : FIELDS) {
        switch (field.kind) {
        case FieldKind::Id:
            entry.id = row.columnInt64(column);
            break;
        case FieldKind::Day:
            // The table holds days as ISO text only (its CHECK); NULL reads as no day.
            entry.date = QDate::fromString(row.column(column).toString(), Qt::ISODate);
            break;
        case FieldKind::Line:
        case FieldKind::Long:
            entry.*field.text = row.column(column).toString();
            break;
        }
        ++column;
    }
    return entry;
}

QVariantList storedValues(const ScheduleEntry& entry) {
    QVariantList values;
    for (const EntryField& field : FIELDS) {
        switch (field.kind) {
        case FieldKind::Id:
            values.append(entry.id);
            break;
        case FieldKind::Day:
            values.append(entry.date.isValid() ? QVariant(dates::isoText(entry.date)) : QVariant());
            break;
        case FieldKind::Line:
        case FieldKind::Long: {
            const QString& text = entry.*field.text;
            // An empty text is stored as NULL.
            values.append(text.isEmpty() ? QVariant() : QVariant(text));
            break;
        }
        }
    }
    return values;
}

void createEmptyDatabase(const QString& path) {
    if (QFile::exists(path))
        throw StoreError(QStringLiteral("ファイルが既にあります: ") + path);
    const QString partial = path + QStringLiteral(".creating");
    // Clears a partial file left by an earlier failed attempt.
    QFile::remove(partial);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    // One transaction: the file is written and synced once, not once per statement.
    const QByteArray version =
        QByteArrayLiteral("PRAGMA user_version = ") + QByteArray::number(layout::CURRENT);
    std::vector<const char*> steps{"BEGIN", version.constData()};
    for (const char* const* step = layout::creationSteps(); *step; ++step)
        steps.push_back(*step);
    steps.push_back("COMMIT");
    for (const char* step : steps) {
        // Once a step fails, rc stays non-OK and every later step, COMMIT included, is skipped; a
        // failed open skips them all.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, step, nullptr, nullptr, &error);
    }
    // The exec message first, else the handle's own message, which covers a failed open.
    const QString detail = QString::fromUtf8(error ? error : db ? sqlite3_errmsg(db) : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // The file appears under its name only when it is whole.
    if (rc != SQLITE_OK || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("データベースを作成できません: ") + detail);
    }
}

QSet<QDate> daysWithEntries(Database& db, const QDate& first, const QDate& last) {
    // The anchor row is always `first`; when `last` is before `first` the recursion stops at once
    // and only `first` is checked. date() carries across month ends: the 31st plus one day gives
    // the 1st of the next month.
    Statement days = db.prepare(QStringLiteral(
        "WITH RECURSIVE 日 (day) AS (SELECT ?1 UNION ALL "
        "SELECT date(day, '+1 day') FROM 日 WHERE day < ?2) "
        "SELECT day FROM 日 WHERE EXISTS (SELECT 1 FROM スケジュール帳 WHERE 日付 = 日.day)"));
    days.bind(1, dates::isoText(first));
    days.bind(2, dates::isoText(last));
    QSet<QDate> found;
    while (days.step())
        found.insert(QDate::fromString(days.column(0).toString(), Qt::ISODate));
    return found;
}

} // namespace store::schedule
