#include "store/Database.h"

#include "store/BookKey.h"
#include "store/Files.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <unistd.h>

namespace store {

namespace {

// How the handles of this process use each file (by canonical path).
struct FileUse {
    int handles = 0;
    bool exclusive = false;
};

// The report program opens files on threads of its own as well.
std::mutex& fileUsesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<QString, FileUse>& fileUses() {
    static std::map<QString, FileUse> uses;
    return uses;
}

// Shared handles by file and password, alive while any connection holds one.
std::map<std::pair<QString, QString>, std::weak_ptr<Database>>& sharedHandles() {
    static std::map<std::pair<QString, QString>, std::weak_ptr<Database>> handles;
    return handles;
}

// The last shared handle stays open after its connections let it go, so that the windows
// opened later need not derive the key from the password again. While idle it holds no lock;
// it is let go before an exclusive opening of its file, and never serves a replaced file.
std::shared_ptr<Database>& idleHandle() {
    // Never destroyed with the other statics: at that point the cipher library may already
    // have been cleaned up. It is closed when the application object goes, or left open.
    static auto* handle = new std::shared_ptr<Database>();
    return *handle;
}

void keepIdle(const std::shared_ptr<Database>& db) {
    static bool closesWithTheApplication = false;
    if (!closesWithTheApplication && QCoreApplication::instance()) {
        qAddPostRoutine([] { idleHandle().reset(); });
        closesWithTheApplication = true;
    }
    idleHandle() = db;
}

const QString leftoverMarker = QStringLiteral(".newkey-");

// Throws unless both databases give the same rows, in the same order, for `sql`.
void requireSameRows(Database& original, Database& copy, const QString& sql) {
    Statement left = original.prepare(sql);
    Statement right = copy.prepare(sql);
    for (;;) {
        const bool leftRow = left.step();
        if (leftRow != right.step())
            throw StoreError(QStringLiteral("新しいパスワードのファイルの件数が違います"));
        if (!leftRow)
            return;
        for (int i = 0; i < left.columnCount(); ++i) {
            if (left.column(i) != right.column(i))
                throw StoreError(QStringLiteral("新しいパスワードのファイルの内容が違います"));
        }
    }
}

// Throws unless `copy` holds the schema, every row of every table (the schedule and the
// sequence that keeps IDs from being given twice) and the schema version of `original`.
void requireSameContent(Database& original, Database& copy) {
    requireSameRows(original, copy,
                    QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                   "ORDER BY type, name"));
    Statement tables = original.prepare(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.step()) {
        QString table = tables.column(0).toString();
        table.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        requireSameRows(original, copy,
                        QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    }
    requireSameRows(original, copy, QStringLiteral("PRAGMA user_version"));
}

// Why a file whose first page cannot be read with `password` is unreadable. A plain database
// file says so in its first bytes; an encrypted one is whole pages of what looks like noise,
// so a file that is not is taken for no database at all.
StoreError::Cause unreadableCause(const QString& path, const QString& password) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return StoreError::Cause::Other;
    const QByteArray head = file.read(16);
    if (head == QByteArray("SQLite format 3", 16))
        return password.isEmpty() ? StoreError::Cause::NotADatabase
                                  : StoreError::Cause::WrongPassword;
    const qint64 size = file.size();
    return size > 0 && size % 512 == 0 ? StoreError::Cause::WrongPassword
                                       : StoreError::Cause::NotADatabase;
}

QVariant singleValue(Database& db, const QString& sql) {
    Statement s = db.prepare(sql);
    return s.step() ? s.column(0) : QVariant();
}

} // namespace

Database::Database(QString path, QString password, Mode mode)
    : path_(std::move(path)), password_(std::move(password)), mode_(mode) {}

std::unique_ptr<Database> Database::open(const QString& path, const QString& password, Mode mode) {
    std::unique_ptr<Database> db(new Database(path, password, mode));
    db->connect();
    return db;
}

std::shared_ptr<Database> Database::openShared(const QString& path, const QString& password) {
    const auto key = std::make_pair(QFileInfo(path).canonicalFilePath(), password);
    if (!key.first.isEmpty()) {
        std::shared_ptr<Database> existing = sharedHandles()[key].lock();
        if (existing && existing->identity_ == files::identity(path)) {
            keepIdle(existing);
            return existing;
        }
    }
    std::shared_ptr<Database> db = open(path, password);
    sharedHandles()[std::make_pair(db->canonicalPath_, password)] = db;
    keepIdle(db);
    return db;
}

Database::~Database() {
    disconnect();
}

void Database::connect() {
    const QFileInfo info(path_);
    if (!info.isFile())
        throw StoreError(QStringLiteral("データベースファイルがありません: ") + path_,
                         StoreError::Cause::MissingFile);
    canonicalPath_ = info.canonicalFilePath();
    if (mode_.exclusive && idleHandle() && idleHandle()->canonicalPath_ == canonicalPath_)
        idleHandle().reset();
    {
        std::lock_guard lock(fileUsesMutex());
        const FileUse& use = fileUses()[canonicalPath_];
        if (use.exclusive)
            throw StoreError(QStringLiteral("パスワード設定画面がスケジュール帳を使っています。"
                                            "パスワード設定画面を閉じてから開き直してください。"),
                             StoreError::Cause::FileInUse);
        if (mode_.exclusive && use.handles > 0)
            throw StoreError(
                QStringLiteral("データベースは他の画面が使用中のため排他で開けません"));
    }

    const int code = password_.isEmpty() ? connectWithKey(nullptr, 0) : connectEncrypted();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw StoreError(QStringLiteral("データベースは他のプログラムが使用中です"),
                         StoreError::Cause::FileInUse);
    if (code != SQLITE_OK)
        throw StoreError(
            QStringLiteral(
                "データベースを開けません。パスワードが違うか、データベースではないファイルです"),
            unreadableCause(path_, password_));
    try {
        // EXTRA also syncs the folder once the journal is deleted: that deletion is the commit,
        // and without the sync a power cut can bring the journal back and undo the save.
        if (!mode_.readOnly)
            exec(QStringLiteral("PRAGMA synchronous=EXTRA"));
        if (mode_.exclusive) {
            // The file lock taken by the first write transaction is kept until close.
            exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            exec(QStringLiteral("BEGIN EXCLUSIVE"));
            exec(QStringLiteral("COMMIT"));
        }
    } catch (const StoreError&) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
    identity_ = files::identity(path_);
    std::lock_guard lock(fileUsesMutex());
    FileUse& use = fileUses()[canonicalPath_];
    ++use.handles;
    use.exclusive = mode_.exclusive;
}

// Tries the keys the password can give this file: the derived key over the file's salt (each
// version, newest first), then SQLCipher's own derivation of older books. A plain file opens
// with none of them, so it is spared the derivation.
int Database::connectEncrypted() {
    oldKeyForm_ = false;
    QByteArray salt = keys::saltOfFile(path_);
    if (salt.isEmpty() && QFileInfo(path_).size() == 0)
        salt = keys::newSalt(); // an empty file becomes a database under the current key
    int code = SQLITE_NOTADB;
    if (!salt.isEmpty()) {
        for (const keys::Derivation& derivation : keys::derivations()) {
            const auto key = keys::keyOf(salt, password_, derivation);
            code = connectWithKey(key->data(), key->size());
            if (code != SQLITE_NOTADB)
                return code;
        }
    }
    QByteArray utf8 = password_.toUtf8();
    code = connectWithKey(utf8.constData(), int(utf8.size()));
    utf8.fill('\0');
    oldKeyForm_ = code == SQLITE_OK;
    return code;
}

// Opens the file with `key` (none for a plain file) and reads its schema, which reads page 1:
// a wrong key or a foreign file shows here. SQLITE_OK with the handle open, or the error
// code with it closed.
int Database::connectWithKey(const char* key, int keySize) {
    // Each connection is used by the one thread that opened it, so SQLite need not lock it.
    const int flags =
        (mode_.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        throw StoreError(QStringLiteral("データベースを開けません: ") + detail);
    }
    // SQLCipher refuses an empty key, so a plain file never gets one.
    if (key)
        sqlite3_key(db, key, keySize);
    sqlite3_busy_timeout(db, 5000);
    db_ = db;
    try {
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return SQLITE_OK;
    } catch (const StoreError&) {
        const int code = sqlite3_errcode(db_) & 0xff;
        sqlite3_close(db_);
        db_ = nullptr;
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    }
}

void Database::disconnect() {
    if (!db_)
        return;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    std::lock_guard lock(fileUsesMutex());
    auto it = fileUses().find(canonicalPath_);
    if (it != fileUses().end()) {
        if (mode_.exclusive)
            it->second.exclusive = false;
        if (--it->second.handles <= 0)
            fileUses().erase(it);
    }
}

void Database::exec(const QString& sql) {
    Statement statement = prepare(sql);
    while (statement.step()) {
    }
}

qint64 Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const {
    return sqlite3_changes(db_);
}

void Database::NewPassword(const QString& oldPassword, const QString& newPassword) {
    if (!mode_.exclusive)
        throw StoreError(QStringLiteral("パスワードの変更にはデータベースの排他使用が必要です"));
    if (oldPassword != password_)
        throw StoreError(QStringLiteral("古いパスワードが違います"));
    if (mode_.readOnly)
        throw StoreError(QStringLiteral("読み取り専用のデータベースです"));

    // Through a symbolic link the file it points to is replaced, never the link: the new file
    // is made beside that file and renamed over it.
    const QString target = files::resolved(path_);
    const QString tempPath = target + leftoverMarker +
                             QString::number(QRandomGenerator::global()->generate(), 16) +
                             QStringLiteral(".tmp");
    exportWithPassword(tempPath, newPassword);
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) !=
        0) {
        QFile::remove(tempPath);
        throw StoreError(QStringLiteral("パスワードを変更したファイルを置き換えられません"));
    }
    // From here on the file carries the new password, whatever follows. Syncing the folder
    // only makes the rename survive a power cut (before it, the old file is still whole), so
    // its failure is no failure of the change; this handle must leave the replaced file
    // either way.
    try {
        files::syncPath(QFileInfo(target).absolutePath());
    } catch (const StoreError&) {
    }
    reopenWithPassword(newPassword);
}

void Database::exportWithPassword(const QString& target, const QString& newPassword,
                                  const QByteArray& salt) {
    if (mode_.readOnly)
        throw StoreError(QStringLiteral("読み取り専用のデータベースです"));
    auto removeTarget = [&] {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    };
    try {
        const QVariant userVersion = singleValue(*this, QStringLiteral("PRAGMA user_version"));
        // Handles never create files, so the new file starts as an empty one made here, for
        // its owner alone.
        ::close(files::createNew(target));
        {
            Statement attach = prepare(QStringLiteral("ATTACH DATABASE ? AS newkey KEY ?"));
            attach.bind(1, target);
            if (newPassword.isEmpty()) {
                attach.bind(2, newPassword);
            } else {
                const auto key = keys::keyOf(salt.isEmpty() ? keys::newSalt() : salt, newPassword);
                attach.bindText(2, key->data(), key->size());
            }
            attach.step();
        }
        try {
            exec(QStringLiteral("SELECT sqlcipher_export('newkey')"));
            // The export leaves the schema version behind; it is a plain integer.
            exec(QStringLiteral("PRAGMA newkey.user_version = %1").arg(userVersion.toLongLong()));
        } catch (...) {
            exec(QStringLiteral("DETACH DATABASE newkey"));
            throw;
        }
        exec(QStringLiteral("DETACH DATABASE newkey"));

        // Judge the new file by reopening it with the new password, never by a return code.
        {
            auto copy = Database::open(target, newPassword);
            if (singleValue(*copy, QStringLiteral("PRAGMA integrity_check")).toString() !=
                QStringLiteral("ok"))
                throw StoreError(QStringLiteral("新しいパスワードのファイルが壊れています"));
            requireSameContent(*this, *copy);
        }
        files::syncPath(target);
    } catch (...) {
        removeTarget();
        throw;
    }
}

void Database::reopenWithPassword(const QString& newPassword) {
    disconnect();
    password_ = newPassword;
    connect();
}

void OpenDatabase(const QString& name, const QString& connect) {
    // Let go at once; the handle stays idle so that the windows need not derive the key again.
    Database::openShared(name, passwordOfConnect(connect));
}

QString passwordOfConnect(const QString& connect) {
    const int at = connect.indexOf(QStringLiteral("pwd="), 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : connect.mid(at + 4);
}

void removePasswordChangeLeftovers(const QString& databasePath) {
    const QFileInfo info(files::resolved(databasePath));
    QDir dir = info.absoluteDir();
    const QStringList leftovers =
        dir.entryList({info.fileName() + leftoverMarker + QStringLiteral("*")}, QDir::Files);
    for (const QString& name : leftovers)
        dir.remove(name);
}

} // namespace store
