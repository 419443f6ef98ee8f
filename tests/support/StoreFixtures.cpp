/*
 * Builds and inspects real schedule database files through the program's own store layer. Every
 * helper opens its own handle and lets it go on return, so calls can follow one another on one
 * path. Keys are checked apart from the program: keyFormOf derives the Argon2id key itself and
 * tries it, then the bare password, with plain SQLCipher calls. crashInTheMiddleOfASave leaves a
 * database with a hot journal by copying both files while a transaction is still open.
 */
#include "StoreFixtures.h"

#include "AppDirFixture.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/ScheduleTable.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include "store/BookKey.h"

#include <QFile>
#include <QMap>
#include <sodium.h>
#include <sqlite3.h>

namespace fixtures {

namespace {
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

void createDatabase(const QString& path, const QString& password) {
    store::schedule::createEmptyDatabase(path);
    if (!password.isEmpty()) {
        // The file is created without a key; the password is set afterwards as a change from none.
        auto db = store::Database::open(path, {}, {.exclusive = true});
        db->NewPassword({}, password);
    }
}

QVector<qint64> insertRecords(const QString& path, const QString& password,
                              const QVector<Record>& records) {
    auto db = store::Database::open(path, password);
    QVector<qint64> ids;
    // One transaction for all rows, so the file is written and committed once, however many
    // records there are.
    db->exec(QStringLiteral("BEGIN"));
    store::Statement insert = db->prepare(
        QStringLiteral("INSERT INTO スケジュール帳 (日付, タイトル, 検索キー１, 検索キー２, "
                       "スケジュール) VALUES (?, ?, ?, ?, ?)"));
    for (const Record& r : records) {
        // The statement is reset before each new set of values is bound.
        insert.reset();
        insert.bindAll(
            {r.date.isNull() ? QVariant() : QVariant(store::dates::isoText(r.date.toDate())),
             textOrNull(r.title), textOrNull(r.key1), textOrNull(r.key2), textOrNull(r.text)});
        insert.step();
        ids.append(db->lastInsertId());
    }
    db->exec(QStringLiteral("COMMIT"));
    return ids;
}

QVariantList storedRecord(const QString& path, const QString& password, qint64 id) {
    auto db = store::Database::open(path, password);
    store::Statement s = db->prepare(QStringLiteral("SELECT * FROM スケジュール帳 WHERE ID = ?"));
    s.bind(1, id);
    QVariantList values;
    // An ID with no row leaves the list empty.
    if (s.step()) {
        for (int i = 0; i < s.columnCount(); ++i)
            values.append(s.column(i));
    }
    return values;
}

QVector<qint64> storedIds(const QString& path, const QString& password) {
    auto db = store::Database::open(path, password);
    store::Statement s = db->prepare(QStringLiteral("SELECT ID FROM スケジュール帳 ORDER BY ID"));
    QVector<qint64> ids;
    while (s.step())
        ids.append(s.columnInt64(0));
    return ids;
}

QString integrityCheck(const QString& path, const QString& password) {
    auto db = store::Database::open(path, password);
    store::Statement check = db->prepare(QStringLiteral("PRAGMA integrity_check"));
    // Only the first row is read; an intact file gives the single row "ok".
    return check.step() ? check.column(0).toString() : QString();
}

bool opensWith(const QString& path, const QString& password) {
    // Only StoreError counts as not opening; any other exception reaches the caller.
    try {
        store::Database::open(path, password);
        return true;
    } catch (const store::StoreError&) {
        return false;
    }
}

void rewriteInOldKeyForm(const QString& path, const QString& password) {
    const QString old = path + QStringLiteral(".oldform");
    // Removed first, so the export goes into a new, empty file.
    QFile::remove(old);
    QFile(old).open(QIODevice::WriteOnly); // handles never create files: ATTACH needs one
    {
        auto db = store::Database::open(path, password, {.exclusive = true});
        qint64 userVersion = 0;
        {
            // sqlcipher_export does not copy user_version, so it is read here and set on the copy
            // after the export.
            store::Statement version = db->prepare(QStringLiteral("PRAGMA user_version"));
            version.step();
            userVersion = version.columnInt64(0);
            // A password as key text: SQLCipher derives the key itself.
            store::Statement attach = db->prepare(QStringLiteral("ATTACH DATABASE ? AS old KEY ?"));
            attach.bindAll({old, password});
            attach.step();
        }
        db->exec(QStringLiteral("SELECT sqlcipher_export('old')"));
        db->exec(QStringLiteral("PRAGMA old.user_version = %1").arg(userVersion));
        db->exec(QStringLiteral("DETACH DATABASE old"));
    }
    QFile::remove(path);
    QFile::rename(old, path);
}

namespace {

// Whether SQLCipher reads the schema of the file at `path` with `key`.
bool readsWithKey(const QString& path, const QByteArray& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_key(db, key.constData(), int(key.size()));
    // The key is first checked when a page is read, so a wrong key makes this query fail.
    const bool reads = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                    nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return reads;
}

} // namespace

KeyForm keyFormOf(const QString& path, const QString& password) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return KeyForm::None;
    // The file's first 16 bytes serve as the salt.
    const QByteArray salt = file.read(16);
    const store::keys::Derivation& current = store::keys::derivations().front();
    // A file shorter than 16 bytes cannot hold a salt.
    if (sodium_init() < 0 || salt.size() != 16)
        return KeyForm::None;
    const QByteArray utf8 = password.toUtf8();
    // Derived here, apart from the program's own keys; kept, as files share their salts.
    static QMap<QByteArray, QByteArray> derived;
    // Argon2id is slow, so results are kept per salt and password.
    QByteArray& raw = derived[salt + utf8];
    if (raw.isEmpty()) {
        unsigned char key[32];
        if (crypto_pwhash(key, sizeof key, utf8.constData(), size_t(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          current.opsLimit, current.memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
            return KeyForm::None;
        // SQLCipher's raw key with an explicit salt: 32 key bytes and 16 salt bytes give 64 + 32 =
        // 96 hex digits inside x'...'.
        raw = "x'" + QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex() +
              salt.toHex() + "'";
    }
    if (readsWithKey(path, raw))
        return KeyForm::Derived;
    return readsWithKey(path, utf8) ? KeyForm::Old : KeyForm::None;
}

QByteArray crashInTheMiddleOfASave(const QString& workDir, const QString& databasePath,
                                   const QString& password) {
    const QString work = workDir + QStringLiteral("/work.mdb");
    fixtures::createDatabase(work, password);
    fixtures::insertRecords(work, password,
                            {{QDate(1999, 11, 27),
                              QStringLiteral("会議"),
                              QStringLiteral("仕事"),
                              {},
                              QStringLiteral("確定した予定")}});
    // The bytes of the committed state, taken before the unfinished change begins.
    const QByteArray committed = fileBytes(work);

    auto db = store::Database::open(work, password);
    // A small page cache makes the change spill into the database file before its commit.
    db->exec(QStringLiteral("PRAGMA cache_size=10"));
    // No COMMIT follows; the transaction is still open when the files are copied.
    db->exec(QStringLiteral("BEGIN"));
    store::Statement insert =
        db->prepare(QStringLiteral("INSERT INTO スケジュール帳 (スケジュール) VALUES (?)"));
    // 300 rows of 2000 three-byte UTF-8 characters make about 1.8 MB, far more than 10 cached
    // pages hold.
    for (int i = 0; i < 300; ++i) {
        insert.reset();
        insert.bind(1, QString(2000, QChar(u'未')));
        insert.step();
    }
    // The copy is made while the transaction is open, so the journal is still hot beside the
    // copied file.
    QFile::copy(work, databasePath);
    QFile::copy(work + QStringLiteral("-journal"), databasePath + QStringLiteral("-journal"));
    return committed;
}

} // namespace fixtures
