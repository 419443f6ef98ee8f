#include "store/ScheduleTable.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/StoreError.h"

#include <QFile>
#include <iterator>
#include <sqlite3.h>

namespace store::schedule {

namespace {
// Days are kept as ISO text so that equality with a day literal and sorting both work on the
// text; anything else is refused by the table itself.
// One transaction: the file is written and synced once, not once per statement.
const char* const LAYOUT = R"SQL(
BEGIN;
PRAGMA user_version = 1;
CREATE TABLE スケジュール帳 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    日付 TEXT CHECK (日付 IS NULL OR 日付 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    タイトル TEXT,
    検索キー１ TEXT,
    検索キー２ TEXT,
    スケジュール TEXT
);
-- Listing every record reads the IDs alone: from this index instead of the whole table.
-- The day filter, and the lists walking from value to value, use the plain indexes.
CREATE INDEX スケジュール帳_ID ON スケジュール帳 (ID);
CREATE INDEX スケジュール帳_日付 ON スケジュール帳 (日付);
CREATE INDEX スケジュール帳_タイトル ON スケジュール帳 (タイトル);
CREATE INDEX スケジュール帳_検索キー１ ON スケジュール帳 (検索キー１);
CREATE INDEX スケジュール帳_検索キー２ ON スケジュール帳 (検索キー２);
COMMIT;
)SQL";

// Searches and sorts compare the text columns without regard to ASCII letter case; these
// indexes serve them. Files written before they existed receive them on first use.
const char* const CASE_FREE_INDEXES[] = {
    "CREATE INDEX IF NOT EXISTS スケジュール帳_タイトル_NOCASE "
    "ON スケジュール帳 (タイトル COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS スケジュール帳_検索キー１_NOCASE "
    "ON スケジュール帳 (検索キー１ COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS スケジュール帳_検索キー２_NOCASE "
    "ON スケジュール帳 (検索キー２ COLLATE NOCASE)",
};
} // namespace

void createEmptyDatabase(const QString& path) {
    if (QFile::exists(path))
        throw StoreError(QStringLiteral("ファイルが既にあります: ") + path);
    const QString partial = path + QStringLiteral(".creating");
    QFile::remove(partial);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(partial).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, LAYOUT, nullptr, nullptr, &error);
    for (const char* index : CASE_FREE_INDEXES) {
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, index, nullptr, nullptr, &error);
    }
    const QString detail = QString::fromUtf8(error ? error : db ? sqlite3_errmsg(db) : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // The file appears under its name only when it is whole.
    if (rc != SQLITE_OK || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("データベースを作成できません: ") + detail);
    }
}

void addMissingIndexes(Database& db) {
    bool hasTable = false;
    int caseFreeIndexes = 0;
    {
        Statement schema = db.prepare(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE name = 'スケジュール帳' "
                           "OR name GLOB 'スケジュール帳_*_NOCASE'"));
        while (schema.step()) {
            if (schema.column(0).toString() == QStringLiteral("table"))
                hasTable = true;
            else
                ++caseFreeIndexes;
        }
    }
    if (!hasTable || caseFreeIndexes == int(std::size(CASE_FREE_INDEXES)))
        return;
    for (const char* index : CASE_FREE_INDEXES)
        db.exec(QString::fromUtf8(index));
}

QSet<QDate> daysWithEntries(Database& db, const QDate& first, const QDate& last) {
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
