#include "app/InstanceLock.h"

#include "app/StartupFailure.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Takes the lock on an open descriptor: 1 taken, 0 held by another program, -1 failed.
int lockExclusively(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return 1;
    return errno == EWOULDBLOCK ? 0 : -1;
}

} // namespace

InstanceLock::InstanceLock(const QString& applicationDirectory) {
    // The user's own data folder does not exist before the first start.
    if (!QDir().mkpath(applicationDirectory))
        throw StartupFailure(QStringLiteral("cannot create ") + applicationDirectory);
    folder_ = ::open(QFile::encodeName(applicationDirectory).constData(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folderLock = folder_ < 0 ? -1 : lockExclusively(folder_);
    if (folderLock < 0)
        throw StartupFailure(QStringLiteral("cannot lock ") + applicationDirectory);
    if (folderLock == 0)
        return;
    // The file carries the lock too, for whoever looks there; anything else of that name is
    // left alone, the folder's lock serves.
    path_ = applicationDirectory + QStringLiteral("/mirte.lock");
    file_ = ::open(QFile::encodeName(path_).constData(),
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info {};
    if (file_ >= 0 && (::fstat(file_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(file_);
        file_ = -1;
    }
    if (file_ >= 0) {
        const int fileLock = lockExclusively(file_);
        if (fileLock == 0)
            return;
        if (fileLock == 1) {
            // Who holds the lock: process number, program and machine, a line each.
            const QByteArray holder = QByteArray::number(qint64(::getpid())) + '\n' +
                                      QCoreApplication::applicationName().toUtf8() + '\n' +
                                      QSysInfo::machineHostName().toUtf8() + '\n';
            // Without room the file stays empty; the lock holds all the same.
            if (::ftruncate(file_, 0) == 0 &&
                ::write(file_, holder.constData(), size_t(holder.size())) != holder.size())
                (void)::ftruncate(file_, 0);
        }
    }
    acquired_ = true;
}

InstanceLock::~InstanceLock() {
    // The file goes with the lock, so that no one takes a stale holder for a running one.
    if (acquired_ && file_ >= 0)
        ::unlink(QFile::encodeName(path_).constData());
    if (file_ >= 0)
        ::close(file_);
    if (folder_ >= 0)
        ::close(folder_);
}

} // namespace app
