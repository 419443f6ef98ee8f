#pragma once

#include <QString>

namespace store {

// Copies the database file `databasePath` into the new file `target` (made new and exclusive,
// forced to disk, with the database's modification time) while holding SQLite's shared lock on
// the database, so that no other process can commit a change into the file during the copy.
// Taking the lock rolls back a journal left by an interrupted transaction first, as any reader
// of the file would, so the copy holds committed changes only; this needs no password.
//
// Returns false, leaving no target, when another process holds the file for writing for longer
// than `waitMs`. Throws StoreError when the copy cannot be made.
bool copyUnderSharedLock(const QString& databasePath, const QString& target, int waitMs = 5000);

} // namespace store
