/*
 * Replaces a set of files as one step. stage records each target as an absolute, cleaned path and
 * hands back its temporary. commit syncs the temporaries, writes a marker naming the targets,
 * renames each temporary over its target, syncs their folders and removes the marker. The
 * destructor removes the temporaries unless commit set committed_. finishInterruptedCommit replays
 * a marker's renames and deletes leftover temporaries and their journals.
 */
#include "store/FileCommit.h"

#include "store/Files.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>
#include <set>
#include <unistd.h>

namespace store {

namespace {

const QString TEMPORARY_SUFFIX = QStringLiteral(".replacement");
const QByteArray MARKER_HEADER = "replacing 1\n";

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

void removeTemporary(const QString& temporary) {
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
}

// Every folder that holds one of `targets`, each once.
std::set<QString> foldersOf(const QStringList& targets) {
    std::set<QString> folders;
    for (const QString& target : targets)
        folders.insert(QFileInfo(target).absolutePath());
    return folders;
}

void syncFolders(const QStringList& targets) {
    for (const QString& folder : foldersOf(targets))
        files::syncPath(folder);
}

// One line per file, percent-encoded so that no name can break the list.
QByteArray markerText(const QStringList& targets) {
    QByteArray text = MARKER_HEADER;
    for (const QString& target : targets)
        text += QUrl::toPercentEncoding(target) + '\n';
    return text;
}

// The files a marker names; only absolute paths count, anything else is no file of ours.
QStringList targetsOfMarker(const QString& markerPath) {
    QFile marker(markerPath);
    if (!marker.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("ファイルを読めません: ") + markerPath);
    const QByteArray text = marker.readAll();
    QStringList targets;
    if (!text.startsWith(MARKER_HEADER))
        return targets;
    // The piece after the final newline is empty, and the isEmpty test below skips it.
    for (const QByteArray& line : text.mid(MARKER_HEADER.size()).split('\n')) {
        const QString target = QUrl::fromPercentEncoding(line);
        // A decoded NUL would cut the native path short, so such a line is dropped, as is any
        // relative path.
        if (!line.isEmpty() && QDir::isAbsolutePath(target) && !target.contains(QChar(0)))
            targets.append(QDir::cleanPath(target));
    }
    return targets;
}

void writeMarker(const QString& markerPath, const QStringList& targets) {
    const QString written = markerPath + TEMPORARY_SUFFIX;
    const int fd = files::createNew(written);
    const QByteArray text = markerText(targets);
    const bool complete =
        ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete) {
        QFile::remove(written);
        throw StoreError(QStringLiteral("ファイルを書き込めません: ") + written);
    }
    // The rename makes the marker appear whole or not at all; a crash before it leaves only the
    // temporary, which finishInterruptedCommit deletes.
    files::renameDurably(written, markerPath);
}

// Puts each temporary left in place of its file. A temporary already renamed is gone, and
// anything that is not a regular file of ours is left alone.
void renameInto(const QStringList& targets) {
    for (const QString& target : targets) {
        const QString temporary = FileCommit::temporaryOf(target);
        // A temporary already renamed by an earlier run is absent, so replaying the same marker a
        // second time renames nothing twice.
        if (!files::isRegularFile(temporary))
            continue;
        if (::rename(native(temporary).constData(), native(target).constData()) != 0)
            throw StoreError(QStringLiteral("ファイルを置き換えられません: ") + target);
    }
    syncFolders(targets);
}

void removeMarker(const QString& markerPath) {
    if (!QFile::remove(markerPath) && QFileInfo::exists(markerPath))
        throw StoreError(QStringLiteral("ファイルを削除できません: ") + markerPath);
    files::syncPath(QFileInfo(markerPath).absolutePath());
}

} // namespace

FileCommit::FileCommit(QString markerPath) : marker_(std::move(markerPath)) {}

FileCommit::~FileCommit() {
    if (!committed_)
        removeTemporaries();
}

QString FileCommit::temporaryOf(const QString& target) {
    return target + TEMPORARY_SUFFIX;
}

QString FileCommit::stage(const QString& target) {
    targets_.append(QDir::cleanPath(QFileInfo(target).absoluteFilePath()));
    return temporaryOf(targets_.last());
}

void FileCommit::removeTemporaries() {
    for (const QString& target : targets_)
        removeTemporary(temporaryOf(target));
}

void FileCommit::commit() {
    // A marker still here belongs to an unfinished commit; writing a new one over it would lose
    // the targets it names.
    if (QFileInfo::exists(marker_))
        throw StoreError(QStringLiteral("前の変更が終わっていません: ") + marker_);
    for (const QString& target : targets_)
        files::syncPath(temporaryOf(target));
    writeMarker(marker_, targets_);
    // From here on the change is made: what a throw leaves undone, the next start finishes.
    committed_ = true;
    renameInto(targets_);
    removeMarker(marker_);
}

QString commitMarkerIn(const QString& folder) {
    return folder + QStringLiteral("/KDATA.replacing");
}

void finishInterruptedCommit(const QString& markerPath, const QStringList& folders) {
    if (files::isRegularFile(markerPath)) {
        renameInto(targetsOfMarker(markerPath));
        removeMarker(markerPath);
    }
    removeTemporary(markerPath + TEMPORARY_SUFFIX);
    for (const QString& folder : folders) {
        // An empty QDir path would mean the current folder.
        if (folder.isEmpty())
            continue;
        QDir dir(folder);
        const QStringList leftovers =
            dir.entryList({QStringLiteral("*") + TEMPORARY_SUFFIX,
                           QStringLiteral("*") + TEMPORARY_SUFFIX + QStringLiteral("-journal")},
                          QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : leftovers)
            if (files::isRegularFile(dir.filePath(name)))
                dir.remove(name);
    }
}

} // namespace store
