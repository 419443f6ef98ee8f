#include "store/Layout.h"

#include "store/Database.h"
#include "store/StoreError.h"

#include <iterator>
#include <sqlite3.h>
#include <vector>

namespace store::layout {

namespace {

// Days are kept as ISO text so that equality with a day literal and sorting both work on the
// text; anything else is refused by the table itself.
const char* const FIRST_LAYOUT[] = {
    R"SQL(CREATE TABLE スケジュール帳 (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    日付 TEXT CHECK (日付 IS NULL OR 日付 GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    タイトル TEXT,
    検索キー１ TEXT,
    検索キー２ TEXT,
    スケジュール TEXT
))SQL",
    // Listing every record reads the IDs alone: from this index instead of the whole table.
    // The day filter, and the lists walking from value to value, use the plain indexes.
    "CREATE INDEX スケジュール帳_ID ON スケジュール帳 (ID)",
    "CREATE INDEX スケジュール帳_日付 ON スケジュール帳 (日付)",
    "CREATE INDEX スケジュール帳_タイトル ON スケジュール帳 (タイトル)",
    "CREATE INDEX スケジュール帳_検索キー１ ON スケジュール帳 (検索キー１)",
    "CREATE INDEX スケジュール帳_検索キー２ ON スケジュール帳 (検索キー２)",
    nullptr,
};

// 1 → 2: searches and sorts compare the text columns without regard to ASCII letter case.
const char* const CASE_FREE_INDEXES[] = {
    "CREATE INDEX IF NOT EXISTS スケジュール帳_タイトル_NOCASE "
    "ON スケジュール帳 (タイトル COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS スケジュール帳_検索キー１_NOCASE "
    "ON スケジュール帳 (検索キー１ COLLATE NOCASE)",
    "CREATE INDEX IF NOT EXISTS スケジュール帳_検索キー２_NOCASE "
    "ON スケジュール帳 (検索キー２ COLLATE NOCASE)",
    nullptr,
};

// 2 → 3: each entry brought in from a calendar file remembers its event (UID, and for one
// occurrence of a repeating event its start), so that importing the file again updates the
// entry instead of adding a second one.
const char* const CALENDAR_ORIGINS[] = {
    R"SQL(CREATE TABLE IF NOT EXISTS 取り込み元 (
    UID TEXT NOT NULL,
    RECURRENCE_ID TEXT NOT NULL,
    ENTRY_ID INTEGER NOT NULL,
    SEQUENCE INTEGER NOT NULL,
    LAST_MODIFIED TEXT NOT NULL,
    PRIMARY KEY (UID, RECURRENCE_ID)
))SQL",
    nullptr,
};

// The upgrades in order: UPGRADES[i] brings version i + 1 to version i + 2.
const char* const* const UPGRADES[] = {CASE_FREE_INDEXES, CALENDAR_ORIGINS};
static_assert(std::size(UPGRADES) + 1 == CURRENT);

void run(Database& db, const char* const* statements) {
    for (; *statements; ++statements)
        db.exec(QString::fromUtf8(*statements));
}

bool hasScheduleTable(Database& db) {
    Statement s =
        db.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    s.bind(1, QStringLiteral("スケジュール帳"));
    return s.step();
}

// Calls the progress function every few thousand steps of the database engine.
class ProgressCalls {
public:
    ProgressCalls(Database& db, const std::function<void()>& progress) : db_(db) {
        if (progress) {
            progress_ = progress;
            sqlite3_progress_handler(db_.handle(), 20000, &ProgressCalls::call, this);
        }
    }
    ~ProgressCalls() { sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr); }
    ProgressCalls(const ProgressCalls&) = delete;
    ProgressCalls& operator=(const ProgressCalls&) = delete;

private:
    static int call(void* self) {
        static_cast<ProgressCalls*>(self)->progress_();
        return 0;
    }
    Database& db_;
    std::function<void()> progress_;
};

} // namespace

int versionOf(Database& db) {
    Statement s = db.prepare(QStringLiteral("PRAGMA user_version"));
    const int version = s.step() ? int(s.columnInt64(0)) : 0;
    if (version == 0 && hasScheduleTable(db))
        return 1;
    return version;
}

void requireKnown(Database& db) {
    if (versionOf(db) > CURRENT)
        throw StoreError(QString::fromUtf8(NEWER_BOOK_TEXT), StoreError::Cause::NewerLayout);
}

bool needsUpgrade(Database& db) {
    const int version = versionOf(db);
    return version >= 1 && version < CURRENT;
}

void upgrade(Database& db, const std::function<void()>& progress) {
    requireKnown(db);
    if (!needsUpgrade(db))
        return;
    // Read the version again inside the transaction: another process may have upgraded the
    // book between the look above and the lock.
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const int version = versionOf(db);
        if (version > CURRENT)
            throw StoreError(QString::fromUtf8(NEWER_BOOK_TEXT), StoreError::Cause::NewerLayout);
        ProgressCalls calls(db, progress);
        for (int from = version; from < CURRENT; ++from)
            run(db, UPGRADES[from - 1]);
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(CURRENT));
        db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // A failed statement may already have ended the transaction.
        if (!sqlite3_get_autocommit(db.handle()))
            db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

const char* const* creationSteps() {
    static const std::vector<const char*> steps = [] {
        std::vector<const char*> all;
        for (const char* const* s = FIRST_LAYOUT; *s; ++s)
            all.push_back(*s);
        for (const char* const* upgrade : UPGRADES)
            for (const char* const* s = upgrade; *s; ++s)
                all.push_back(*s);
        all.push_back(nullptr);
        return all;
    }();
    return steps.data();
}

} // namespace store::layout
