#pragma once

#include <QString>
#include <QStringList>

namespace store {

// Replaces several files as one. The new content of each file is first written under a
// temporary name in the file's own folder (temporaryOf) and forced to disk; commit() then
// writes a marker that names the files, renames every temporary over its file, syncs their
// folders and removes the marker. Killed or cut off by a power cut at any instant, the files
// are all old (no marker yet: the next start removes the temporaries) or they become all new
// (the next start finds the marker and finishes the renames; the temporaries are complete, so
// no password is needed for that). The marker holds file names only, never a secret.
class FileCommit {
public:
    // `markerPath` is where the marker is written while the renames are under way; the start
    // that looks for an interrupted commit looks there.
    explicit FileCommit(QString markerPath);
    // Removes the temporaries of a commit that never reached commit().
    ~FileCommit();
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;

    // The name under which the new content of `target` is written before the commit.
    static QString temporaryOf(const QString& target);

    // Adds `target` to the commit and returns its temporary, which the caller then writes.
    QString stage(const QString& target);
    const QStringList& targets() const { return targets_; }

    // Puts every staged temporary in place of its file, as one step for a later start.
    // Throws StoreError when it cannot; once the marker is written, the next start finishes
    // what a throw left undone.
    void commit();

private:
    void removeTemporaries();

    QString marker_;
    QStringList targets_;
    bool committed_ = false;
};

// The marker of the commits made for the files of the data folder `folder`.
QString commitMarkerIn(const QString& folder);

// What a start does before it touches any file of a commit: finishes the renames named by a
// marker at `markerPath`, then removes every temporary still left in `folders` (those of a
// commit cut short before its marker was written). Throws StoreError when it cannot.
void finishInterruptedCommit(const QString& markerPath, const QStringList& folders);

} // namespace store
