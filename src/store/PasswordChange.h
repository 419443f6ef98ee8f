#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Database;

// The files that hold entries of the book besides the book itself: every copy in the backup
// folder `backupFolder` (may be empty: none) and what was kept aside in the book's folder (a
// damaged file moved out of the way with its journal, the original of a converted old book).
// Regular files only: a symbolic link among them is never followed.
QStringList filesKeptBeside(const QString& bookPath, const QString& backupFolder);

// Gives the book open in `book` (for its handle alone, with `oldPassword`) and the files
// `beside` the new password, as one commit marked at `markerPath` (FileCommit): at every
// instant each file opens with the old password or the new one, and once the next start has
// run, every one that was rewritten opens with the new one. A file that opens with the old
// password is rewritten; one already under the new password stays as it is. The files that
// could be brought to neither (damaged, under another password, no database of this program)
// are left exactly as they are and returned: this never deletes a file. `book` is then open on
// the new file. Throws StoreError when the change could not be made; the book is then
// unchanged, unless its handle failed to open the new file, which only reopening tells.
QStringList changePasswordOfBookAndCopies(Database& book, const QString& oldPassword,
                                          const QString& newPassword, const QStringList& beside,
                                          const QString& markerPath);

// Moves the book open in `book` (for its handle alone, in SQLCipher's own derivation of its
// password, see Database::oldKeyForm) and those files `beside` still in that form to the
// derived key of the same password, as one commit with every guarantee of a password change.
// Returns the files left as they were.
QStringList moveToDerivedKey(Database& book, const QStringList& beside, const QString& markerPath);

// The same for the files alone, without a book.
QStringList changePasswordOfFiles(const QStringList& files, const QString& oldPassword,
                                  const QString& newPassword, const QString& markerPath);

} // namespace store
