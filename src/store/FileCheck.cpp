/*
 * Classifies a database file opened read-only with a password. checkFile runs SQLite's quick check
 * and then holdsScheduleTable. holdsScheduleTable wants the schedule table present and its ID
 * column unique, either as the sole INTEGER primary key or through a unique index.
 * looksUnencrypted and looksEncrypted judge only the first bytes, and opensAsScheduleBook skips
 * the quick check. Exceptions from opening or querying become Damaged or false.
 */
#include "store/FileCheck.h"

#include "store/Database.h"
#include "store/ScheduleTable.h"

#include <QFile>

namespace store {

namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The ID column is the table's own row key: declared INTEGER PRIMARY KEY, alone.
bool idIsRowKey(Database& db) {
    Statement columns =
        db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(schedule::TABLE)));
    int keyColumns = 0;
    bool idIsIntegerKey = false;
    while (columns.step()) {
        // Column 5 of table_info is the column's place in the primary key, and 0 for a column
        // outside it.
        if (columns.column(5).toInt() == 0)
            continue;
        ++keyColumns;
        idIsIntegerKey = columns.column(1).toString() == schedule::ID &&
                         columns.column(2).toString().compare(QStringLiteral("INTEGER"),
                                                              Qt::CaseInsensitive) == 0;
    }
    // A composite key may set the flag on its ID column, but it still fails the count of one.
    return keyColumns == 1 && idIsIntegerKey;
}

// A unique index on the ID column alone (a primary key of another type makes one too).
bool idHasUniqueIndex(Database& db) {
    Statement indexes =
        db.prepare(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(schedule::TABLE)));
    while (indexes.step()) {
        // Column 2 of index_list is the unique flag and column 4 the partial flag; a partial index
        // leaves some rows unchecked.
        if (indexes.column(2).toInt() != 1 || indexes.column(4).toInt() != 0)
            continue;
        Statement columns = db.prepare(
            QStringLiteral("PRAGMA index_info(%1)").arg(quoted(indexes.column(1).toString())));
        QStringList names;
        while (columns.step())
            names.append(columns.column(2).toString());
        // An index over ID and another column would let two rows share an ID, so only the exact
        // one-name list counts.
        if (names == QStringList{schedule::ID})
            return true;
    }
    return false;
}

} // namespace

bool holdsScheduleTable(Database& db) {
    Statement table = db.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    table.bind(1, schedule::TABLE);
    if (!table.step() || table.column(0).toInt() != 1)
        return false;
    return idIsRowKey(db) || idHasUniqueIndex(db);
}

FileCheck checkFile(const QString& path, const QString& password) {
    try {
        auto db = Database::open(path, password, {.readOnly = true});
        // Read through a memory map where the file allows it (an unencrypted one): the check
        // then reads the pages without copying each one.
        db->exec(QStringLiteral("PRAGMA mmap_size=%1").arg(qint64(1) << 40));
        Statement check = db->prepare(QStringLiteral("PRAGMA quick_check"));
        // The first row reads "ok" only when no problem is found.
        if (!check.step() || check.column(0).toString() != QStringLiteral("ok"))
            return FileCheck::Damaged;
        return holdsScheduleTable(*db) ? FileCheck::ScheduleBook : FileCheck::NotABook;
    } catch (const std::exception&) {
        return FileCheck::Damaged;
    }
}

} // namespace store

namespace store {

bool looksUnencrypted(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

bool looksEncrypted(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || file.size() % 512 != 0)
        return false;
    const QByteArray head = file.read(512);
    // The count of zero bytes equals the size only for an all-zero block, which is refused.
    return head.size() == 512 && !head.startsWith(QByteArray("SQLite format 3", 16)) &&
           head.count('\0') < head.size();
}

} // namespace store

namespace store {

bool opensAsScheduleBook(const QString& path, const QString& password) {
    try {
        auto db = Database::open(path, password, {.readOnly = true});
        return holdsScheduleTable(*db);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace store
