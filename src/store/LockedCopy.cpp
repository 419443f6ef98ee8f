#include "store/LockedCopy.h"

#include "store/Files.h"
#include "store/StoreError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

// A handle on the database through which SQLite's own lock is taken. It needs no key: the
// lock is taken on the file, below the pages, so an encrypted file locks as a plain one does.
class SharedLock {
public:
    explicit SharedLock(const QString& path) : path_(path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK ||
            sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file_) != SQLITE_OK ||
            !file_ || !file_->pMethods)
            throw StoreError(QStringLiteral("データベースを開けません: ") + path);
    }
    ~SharedLock() {
        unlock();
        sqlite3_close(db_);
    }
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

    // Waits up to `waitMs` for the shared lock; false when a writer held the file all along.
    bool lock(int waitMs) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            rollBackInterruptedTransaction();
            if (file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED) == SQLITE_OK) {
                locked_ = true;
                // A writer killed between the roll-back and the lock left a journal again.
                if (!journalIsHot())
                    return true;
                unlock();
            }
            if (waited.elapsed() >= waitMs)
                return false;
            QThread::msleep(10);
        }
    }

private:
    // Reading the schema goes through SQLite's own locking, which rolls a hot journal back
    // before it reads. With an encrypted file the read then fails for want of the key, but the
    // roll-back is done: the journal holds the pages as they lie in the file.
    void rollBackInterruptedTransaction() {
        sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }

    bool journalIsHot() {
        const QFileInfo journal(path_ + QStringLiteral("-journal"));
        if (!journal.exists() || journal.size() == 0)
            return false;
        int reserved = 0;
        file_->pMethods->xCheckReservedLock(file_, &reserved);
        return reserved == 0;
    }

    void unlock() {
        if (locked_)
            file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
        locked_ = false;
    }

    QString path_;
    sqlite3* db_ = nullptr;
    sqlite3_file* file_ = nullptr;
    bool locked_ = false;
};

} // namespace

bool copyUnderSharedLock(const QString& databasePath, const QString& target, int waitMs) {
    // Opened before SQLite's handle and closed after it: closing a descriptor of a file lets go
    // of every lock this process holds on it, so it must not close while the lock is needed.
    // Without waiting: a pipe in the file's place would wait for a writer for ever.
    const int in =
        ::open(QFile::encodeName(databasePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (in >= 0)
            ::close(in);
        throw StoreError(QStringLiteral("データベースファイルを読めません: ") + databasePath);
    }
    bool copied = false;
    try {
        SharedLock lock(databasePath);
        if (lock.lock(waitMs)) {
            files::copyInto(in, target, databasePath);
            copied = true;
        }
    } catch (...) {
        ::close(in);
        throw;
    }
    ::close(in);
    return copied;
}

} // namespace store
