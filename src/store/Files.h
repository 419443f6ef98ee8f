#pragma once

#include <QDateTime>
#include <QString>
#include <utility>

// File operations that must survive a power cut or a killed process: files made new and
// exclusive, copies forced to disk, renames made durable by syncing their folder.
namespace store::files {

// Forces a file or a folder to disk. Throws StoreError when it cannot.
void syncPath(const QString& path);

// Creates `path` as a new file for writing and returns its descriptor. Whatever lies under the
// name is removed first (a symbolic link itself, never what it points to), and the file is made
// new and exclusive, so that a link planted meanwhile makes it fail instead of being followed.
// Throws StoreError when it cannot.
int createNew(const QString& path);

// Copies the open file `from` (from its current offset) into the new file `target`, made as
// createNew does: inside the kernel where the file system allows it, forced to disk, and with
// the modification time of the source. Nothing is left at `target` when it throws StoreError.
void copyInto(int from, const QString& target, const QString& sourceName);

// Copies the file `source` as copyInto does. Throws StoreError when it cannot.
void copyFileDurably(const QString& source, const QString& target);

// The file a path names in the end: the target of a symbolic link (however deep), else the
// path itself, also when nothing is there yet.
QString resolved(const QString& path);

// Which file a path names now, as device and inode: a file renamed over the old one is another
// file. {0, 0} when nothing can be found there.
std::pair<quint64, quint64> identity(const QString& path);

// Gives the file `from` the second name `to` without copying. False where the file system has
// no hard links, and when anything is at `to` already: a link never replaces a file.
bool hardLink(const QString& from, const QString& to);

// Renames `from` over `to` and syncs the folder of `to`. Throws StoreError when it cannot.
void renameDurably(const QString& from, const QString& to);

// Renames `from` to `to` only while nothing is at `to`, and syncs the folder of `to`. False
// when something is there already: a name that is taken is never replaced. Throws StoreError
// when the rename fails for another reason.
bool renameIfFree(const QString& from, const QString& to);

// Renames `from` to the first free name of `stem` + `suffix`, `stem` + "-2" + `suffix`, …, so
// that a file kept aside never replaces one kept before. Returns the name it took. Throws
// StoreError when it cannot.
QString renameToFreeName(const QString& from, const QString& stem, const QString& suffix);

// True when `path` is a regular file itself: a symbolic link is not, whatever it points to.
bool isRegularFile(const QString& path);

// The last modification of a file in nanoseconds since the epoch; -1 when it cannot be read.
// A copy keeps its source's, so that size and modification together tell identical copies.
qint64 modifiedNs(const QString& path);
// Sets the last modification (and last access) of a file; false when it cannot.
bool setModifiedNs(const QString& path, qint64 ns);
// The last modification as a local date and time, to the second.
QDateTime modifiedAt(const QString& path);

} // namespace store::files
