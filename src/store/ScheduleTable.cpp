#include "store/ScheduleTable.h"

#include "store/StoreError.h"

#include <QFile>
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
CREATE INDEX スケジュール帳_ID ON スケジュール帳 (ID);
CREATE INDEX スケジュール帳_日付 ON スケジュール帳 (日付);
CREATE INDEX スケジュール帳_タイトル ON スケジュール帳 (タイトル);
CREATE INDEX スケジュール帳_検索キー１ ON スケジュール帳 (検索キー１);
CREATE INDEX スケジュール帳_検索キー２ ON スケジュール帳 (検索キー２);
COMMIT;
)SQL";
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
    const QString detail = QString::fromUtf8(error ? error : db ? sqlite3_errmsg(db) : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // The file appears under its name only when it is whole.
    if (rc != SQLITE_OK || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("データベースを作成できません: ") + detail);
    }
}

} // namespace store::schedule
