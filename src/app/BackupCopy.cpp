#include "app/BackupCopy.h"

#include "app/StartupFailure.h"
#include "common/FailureLog.h"
#include "common/FileSync.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Opening a database rolls back a hot journal beside it, even when the password is wrong and
// the open fails afterwards; the open itself is then of no interest.
void rollBackInterruptedTransaction(const QString& databasePath) {
    if (!QFileInfo::exists(databasePath + QStringLiteral("-journal")))
        return;
    try {
        store::Database::open(databasePath, QString());
    } catch (const std::exception& e) {
        // A protected or damaged file is rolled back by its next open instead.
        qCInfo(failureLog) << "roll-back skipped:" << common::reasonOf(e);
    }
}

// Copies inside the kernel, as the system's own copy does; where the file system cannot,
// through a buffer. Either way the copy is on the disk before it returns.
void copyFile(const QString& source, const QString& target) {
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        throw StartupFailure(QStringLiteral("cannot read ") + source);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StartupFailure(QStringLiteral("cannot write ") + target);
    bool kernelCopy = true;
    QByteArray buffer;
    for (;;) {
        const ssize_t copied =
            kernelCopy ? ::copy_file_range(in.handle(), nullptr, out.handle(), nullptr, 1 << 30, 0)
                       : -1;
        if (copied == 0)
            break;
        if (copied > 0)
            continue;
        if (kernelCopy &&
            (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            kernelCopy = false;
            continue;
        }
        if (kernelCopy)
            throw StartupFailure(QStringLiteral("cannot copy ") + source);
        if (buffer.isEmpty())
            buffer.resize(1 << 20);
        const ssize_t read = ::read(in.handle(), buffer.data(), size_t(buffer.size()));
        if (read < 0)
            throw StartupFailure(QStringLiteral("cannot read ") + source);
        if (read == 0)
            break;
        if (::write(out.handle(), buffer.constData(), size_t(read)) != read)
            throw StartupFailure(QStringLiteral("cannot write ") + target);
    }
    if (::fsync(out.handle()) != 0)
        throw StartupFailure(QStringLiteral("cannot write ") + target);
}

} // namespace

void refreshBackupCopy(const QString& databasePath, const QString& folder) {
    rollBackInterruptedTransaction(databasePath);

    const QString target = folder + QLatin1Char('/') + QFileInfo(databasePath).fileName();
    // A fixed name, so that a copy cut short by a killed process is simply overwritten.
    const QString temporary = target + QStringLiteral(".copying");
    try {
        copyFile(databasePath, temporary);
        if (::rename(QFile::encodeName(temporary).constData(),
                     QFile::encodeName(target).constData()) != 0)
            throw StartupFailure(QStringLiteral("cannot replace ") + target);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    if (!common::syncToDisk(folder))
        throw StartupFailure(QStringLiteral("cannot sync ") + folder);
}

} // namespace app
