/*
 * POSIX file operations on raw descriptors. createNew makes an exclusive new file, and copyInto
 * fills one through copyContents and forces it to disk. The rename helpers sync the destination's
 * folder after renaming, and the stat helpers report identity and times. Descriptor closes a
 * descriptor at scope end, so a throw leaves nothing open. Failures throw StoreError, except in
 * the query helpers, which return -1, {0, 0}, an invalid date or false instead.
 */
#include "store/Files.h"

#include "common/FileSync.h"
#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store::files {

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    // A negative descriptor, as from a failed open, is held but never closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

void syncPath(const QString& path) {
    if (!common::syncToDisk(path))
        throw StoreError(QStringLiteral("ファイルを同期できません: ") + path);
}

int createNew(const QString& path) {
    const QByteArray name = native(path);
    // ENOENT only means nothing was there; any other unlink error stops the creation.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        throw StoreError(QStringLiteral("ファイルを削除できません: ") + path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw StoreError(QStringLiteral("ファイルを作成できません: ") + path);
    return fd;
}

namespace {

void copyContents(int from, int to, const QString& sourceName) {
    bool kernelCopy = true;
    QByteArray buffer;
    for (;;) {
        const ssize_t copied =
            kernelCopy ? ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0) : -1;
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
            throw StoreError(QStringLiteral("ファイルをコピーできません: ") + sourceName);
        if (buffer.isEmpty())
            buffer.resize(1 << 20);
        const ssize_t read = ::read(from, buffer.data(), size_t(buffer.size()));
        if (read < 0)
            throw StoreError(QStringLiteral("ファイルを読めません: ") + sourceName);
        if (read == 0)
            break;
        if (::write(to, buffer.constData(), size_t(read)) != read)
            throw StoreError(QStringLiteral("コピーを書き込めません: ") + sourceName);
    }
    // One fsync covers both copy paths, so the copy is on disk before copyInto returns.
    if (::fsync(to) != 0)
        throw StoreError(QStringLiteral("コピーを同期できません: ") + sourceName);
}

} // namespace

void copyInto(int from, const QString& target, const QString& sourceName) {
    const Descriptor out(createNew(target));
    try {
        copyContents(from, out.get(), sourceName);
        struct stat info {};
        if (::fstat(from, &info) == 0) {
            // The order is access time, then modification time, as futimens expects; modifiedNs of
            // the copy then matches the source.
            const timespec times[2] = {info.st_atim, info.st_mtim};
            ::futimens(out.get(), times);
        }
    } catch (...) {
        // The target is unlinked while out still holds it open; out closes it as the function
        // unwinds.
        QFile::remove(target);
        throw;
    }
}

void copyFileDurably(const QString& source, const QString& target) {
    // Without waiting: a pipe in the file's place would wait for a writer for ever.
    const Descriptor in(::open(native(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    // The descriptor, not the name, is checked, so a pipe or folder that the open let through is
    // refused.
    if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw StoreError(QStringLiteral("ファイルを読めません: ") + source);
    copyInto(in.get(), target, source);
}

QString resolved(const QString& path) {
    QFileInfo info(path);
    // symLinkTarget gives an absolute path, so relative links chain; the limit of 40 ends a link
    // loop.
    for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

std::pair<quint64, quint64> identity(const QString& path) {
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0)
        return {0, 0};
    return {quint64(info.st_dev), quint64(info.st_ino)};
}

bool hardLink(const QString& from, const QString& to) {
    return ::link(native(from).constData(), native(to).constData()) == 0;
}

void renameDurably(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw StoreError(QStringLiteral("ファイルを置き換えられません: ") + to);
    syncPath(QFileInfo(to).absolutePath());
}

bool renameIfFree(const QString& from, const QString& to) {
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    // RENAME_NOREPLACE checks and renames in one step, so a file made at `to` meanwhile is not
    // overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
        0) {
        if (errno == EEXIST)
            return false;
        // A file system without the exclusive rename: a hard link never replaces a file either.
        if (errno != EINVAL && errno != ENOSYS)
            throw StoreError(QStringLiteral("ファイルの名前を変えられません: ") + from);
        if (::link(source.constData(), target.constData()) != 0) {
            if (errno == EEXIST)
                return false;
            throw StoreError(QStringLiteral("ファイルの名前を変えられません: ") + from);
        }
        ::unlink(source.constData());
    }
    syncPath(QFileInfo(to).absolutePath());
    return true;
}

QString renameToFreeName(const QString& from, const QString& stem, const QString& suffix) {
    for (int n = 1; n < 1000; ++n) {
        // For stem "book" and suffix ".old", this tries book.old, book-2.old, book-3.old and so
        // on, up to book-999.old.
        const QString to = n == 1 ? stem + suffix : stem + QStringLiteral("-%1").arg(n) + suffix;
        if (renameIfFree(from, to))
            return to;
    }
    throw StoreError(QStringLiteral("ファイルの名前を変えられません: ") + from);
}

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

qint64 modifiedNs(const QString& path) {
    struct stat info {};
    if (::stat(native(path).constData(), &info) != 0)
        return -1;
    // For example, 1.5 seconds after the epoch gives 1500000000.
    return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool setModifiedNs(const QString& path, qint64 ns) {
    const timespec time{time_t(ns / 1000000000), long(ns % 1000000000)};
    const timespec times[2] = {time, time};
    return ::utimensat(AT_FDCWD, native(path).constData(), times, 0) == 0;
}

QDateTime modifiedAt(const QString& path) {
    const qint64 ns = modifiedNs(path);
    // Integer division drops the fraction of a second; an unreadable file gives an invalid
    // QDateTime.
    return ns < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(ns / 1000000000);
}

} // namespace store::files
