#pragma once

#include "store/Statement.h"

#include <QString>
#include <memory>

struct sqlite3;

namespace store {

// One open handle on a database file. An empty password means a plain SQLite file; any other
// password gives the file's key (store/BookKey.h). A file written before that key existed
// opens with SQLCipher's own derivation of the password and says so (oldKeyForm()). The
// file must exist: opening never creates a database.
//
// Exclusive use is kept per process: an exclusive handle can only open while no other handle
// of this process has the file, and while it is open no other handle can. It also holds
// SQLite's exclusive file lock so that other processes are shut out as well.
struct OpenMode {
    bool exclusive = false;
    bool readOnly = false;
};

class Database {
public:
    using Mode = OpenMode;

    static std::unique_ptr<Database> open(const QString& path, const QString& password,
                                          Mode mode = {});
    // A shared, writable handle; handles with the same file and password are shared while
    // any of them lives, and the last one stays open while idle, so that a window's
    // connections cost one key derivation, or none.
    static std::shared_ptr<Database> openShared(const QString& path, const QString& password);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return path_; }
    const QString& password() const { return password_; }
    bool exclusive() const { return mode_.exclusive; }
    bool readOnly() const { return mode_.readOnly; }
    // True when the file opened with SQLCipher's own derivation of the password, the form of
    // every encrypted book written before the derived key; a password change moves it over.
    bool oldKeyForm() const { return oldKeyForm_; }

    Statement prepare(const QString& sql) { return Statement(db_, sql); }
    void exec(const QString& sql);
    qint64 lastInsertId() const;
    int changes() const;
    sqlite3* handle() { return db_; }

    // Changes the file's password from `oldPassword` to `newPassword`. Needs exclusive use.
    // The file is rewritten into a new file beside it, which is checked by reopening it and
    // then renamed over the old one: at every instant the file on disk opens with the old
    // or the new password and holds every record. This handle then uses the new file. A throw
    // means the password did not change, except when this handle cannot open the replaced
    // file again: it is then closed, and only reopening the file tells which password it has.
    void NewPassword(const QString& oldPassword, const QString& newPassword);

    // Writes the whole database into the new file `target` (made 0600, never through a link)
    // under `newPassword` (over `salt`, a new one when empty), judges it by reopening it with that
    // password and comparing every row, and forces it to disk. Nothing is left at `target` when it
    // throws StoreError.
    void exportWithPassword(const QString& target, const QString& newPassword,
                            const QByteArray& salt = {});
    // Lets go of the file and opens what is now at its path with `newPassword`: for a handle
    // whose file was replaced by one under the new password. Throws StoreError, closed, when
    // the new file does not open.
    void reopenWithPassword(const QString& newPassword);

private:
    Database(QString path, QString password, Mode mode);
    void connect();
    int connectEncrypted();
    int connectWithKey(const char* key, int keySize);
    void disconnect();

    QString path_;
    QString canonicalPath_;
    QString password_;
    Mode mode_;
    bool oldKeyForm_ = false;
    std::pair<quint64, quint64> identity_; // device and inode of the open file
    sqlite3* db_ = nullptr;
};

// The direct open of the start-up probe and the password prompt: opens `name` shared and
// writable with the password of `connect` (";pwd=" followed by the password), proves that it
// reads, and lets it go at once. Throws StoreError when it cannot.
void OpenDatabase(const QString& name, const QString& connect);

// The password carried by a connect text: everything after the first "pwd=" (any case).
QString passwordOfConnect(const QString& connect);

// Removes files a password change left behind when the process was killed during it.
void removePasswordChangeLeftovers(const QString& databasePath);

} // namespace store
