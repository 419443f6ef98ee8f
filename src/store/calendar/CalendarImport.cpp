#include "store/calendar/CalendarImport.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/Layout.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <sqlite3.h>

namespace store::calendar {

namespace {

// The statements of one import, prepared once.
struct ImportStatements {
    explicit ImportStatements(Database& db)
        : findOrigin(
              db.prepare(QStringLiteral("SELECT ENTRY_ID, SEQUENCE, LAST_MODIFIED FROM 取り込み元 "
                                        "WHERE UID = ? AND RECURRENCE_ID = ?"))),
          saveOrigin(db.prepare(QStringLiteral(
              "INSERT OR REPLACE INTO 取り込み元 "
              "(UID, RECURRENCE_ID, ENTRY_ID, SEQUENCE, LAST_MODIFIED) VALUES (?, ?, ?, ?, ?)"))),
          addEntry(db.prepare(QStringLiteral(
              "INSERT INTO スケジュール帳 (日付, タイトル, 検索キー１, 検索キー２, スケジュール) "
              "VALUES (?, ?, ?, ?, ?)"))),
          updateEntry(db.prepare(QStringLiteral(
              "UPDATE スケジュール帳 SET 日付 = ?, タイトル = ?, 検索キー１ = ?, 検索キー２ = ?, "
              "スケジュール = ? WHERE ID = ?"))),
          sameEntry(db.prepare(QStringLiteral(
              "SELECT 1 FROM スケジュール帳 WHERE ID = ? AND 日付 = ? AND タイトル IS ?"))) {}

    Statement findOrigin;
    Statement saveOrigin;
    Statement addEntry;
    Statement updateEntry;
    Statement sameEntry;
};

// Binds the entry's day and texts from the first parameter on; an empty text is stored as
// none, as the entry window stores an empty field.
void bindValues(Statement& statement, const CalendarEntry& entry) {
    auto orNull = [](const QString& value) {
        return value.isEmpty() ? QVariant() : QVariant(value);
    };
    statement.bind(1, dates::isoText(entry.day));
    statement.bind(2, orNull(entry.title));
    statement.bind(3, orNull(entry.key1));
    statement.bind(4, orNull(entry.key2));
    statement.bind(5, orNull(entry.text));
}

void runOnce(Statement& statement) {
    statement.step();
    statement.reset();
}

// The ID of the entry the program's own export wrote this event for ("mirte-entry-<ID>"),
// or 0.
qint64 ownEntryId(const CalendarEntry& entry) {
    static const QString prefix = QStringLiteral("mirte-entry-");
    if (!entry.recurrenceKey.isEmpty() || !entry.uid.startsWith(prefix))
        return 0;
    const QStringView digits = QStringView(entry.uid).sliced(prefix.size());
    if (digits.isEmpty() || digits.size() > 18 || digits[0] == QLatin1Char('0'))
        return 0;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    return digits.toLongLong();
}

// A large import into a smaller book: the schedule table's indexes are set aside while the
// entries are written and built again before the commit, in the same transaction, which
// costs less than entering every entry into each of them one by one. A kill or a failure
// rolls the whole back, indexes with it.
class IndexesSetAside {
public:
    IndexesSetAside(Database& db, size_t incoming) : db_(db) {
        if (incoming < 1000 || qint64(incoming) <= entryCount())
            return;
        Statement indexes = db.prepare(
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                           "tbl_name = ? AND sql IS NOT NULL"));
        indexes.bind(1, schedule::TABLE);
        std::vector<QString> names;
        while (indexes.step()) {
            names.push_back(indexes.column(0).toString());
            definitions_.push_back(indexes.column(1).toString());
        }
        indexes.reset();
        for (const QString& name : names)
            db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace('"', "\"\"")));
    }

    void restore() {
        for (const QString& definition : definitions_)
            db_.exec(definition);
        definitions_.clear();
    }

private:
    qint64 entryCount() {
        Statement count = db_.prepare(QStringLiteral("SELECT count(*) FROM ") + schedule::TABLE);
        count.step();
        return count.columnInt64(0);
    }

    Database& db_;
    std::vector<QString> definitions_;
};

class Importer {
public:
    explicit Importer(Database& db) : db_(db), s_(db) {}

    void write(const CalendarEntry& entry) {
        s_.findOrigin.bind(1, entry.uid);
        s_.findOrigin.bind(2, entry.recurrenceKey);
        if (s_.findOrigin.step()) {
            const qint64 id = s_.findOrigin.columnInt64(0);
            const int sequence = int(s_.findOrigin.columnInt64(1));
            const QString modified = s_.findOrigin.column(2).toString();
            s_.findOrigin.reset();
            const bool newer = entry.sequence > sequence ||
                               (!entry.lastModified.isEmpty() && entry.lastModified > modified);
            if (!newer) {
                ++counts.unchanged;
                return;
            }
            bindValues(s_.updateEntry, entry);
            s_.updateEntry.bind(6, id);
            runOnce(s_.updateEntry);
            if (db_.changes() == 1) {
                saveOrigin(entry, id);
                ++counts.updated;
                return;
            }
            // The user deleted the entry meanwhile; the newer event brings it back.
            add(entry);
            return;
        }
        s_.findOrigin.reset();
        if (const qint64 id = ownEntryId(entry); id > 0 && isSameEntry(id, entry)) {
            saveOrigin(entry, id);
            ++counts.unchanged;
            return;
        }
        add(entry);
    }

    ImportCounts counts;

private:
    bool isSameEntry(qint64 id, const CalendarEntry& entry) {
        s_.sameEntry.bind(1, id);
        s_.sameEntry.bind(2, dates::isoText(entry.day));
        s_.sameEntry.bind(3, entry.title.isEmpty() ? QVariant() : QVariant(entry.title));
        const bool same = s_.sameEntry.step();
        s_.sameEntry.reset();
        return same;
    }

    void add(const CalendarEntry& entry) {
        bindValues(s_.addEntry, entry);
        runOnce(s_.addEntry);
        saveOrigin(entry, db_.lastInsertId());
        ++counts.added;
    }

    void saveOrigin(const CalendarEntry& entry, qint64 id) {
        s_.saveOrigin.bind(1, entry.uid);
        s_.saveOrigin.bind(2, entry.recurrenceKey);
        s_.saveOrigin.bind(3, id);
        s_.saveOrigin.bind(4, entry.sequence);
        s_.saveOrigin.bind(5, entry.lastModified);
        runOnce(s_.saveOrigin);
    }

    Database& db_;
    ImportStatements s_;
};

} // namespace

std::optional<ImportCounts> importEntries(Database& db, const std::vector<CalendarEntry>& entries,
                                          const std::function<bool(qsizetype)>& progress) {
    layout::upgrade(db);
    // Room for the pages of every index the entries go into, so that a large import does not
    // write the same index pages out again and again before its commit.
    db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        IndexesSetAside indexes(db, entries.size());
        Importer importer(db);
        for (size_t i = 0; i < entries.size(); ++i) {
            if (progress && i % 1000 == 0 && !progress(qsizetype(i))) {
                db.exec(QStringLiteral("ROLLBACK"));
                return std::nullopt;
            }
            importer.write(entries[i]);
        }
        indexes.restore();
        db.exec(QStringLiteral("COMMIT"));
        return importer.counts;
    } catch (...) {
        if (!sqlite3_get_autocommit(db.handle()))
            db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace store::calendar
