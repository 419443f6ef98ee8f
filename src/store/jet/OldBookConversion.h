#pragma once

#include "store/jet/OldBook.h"

#include <QString>

namespace store::jet {

// The name under which a converted old book's original file is kept in its folder:
// "KDATA.mdb" becomes "KDATA（旧形式）.mdb".
QString keptOriginalName(const QString& databasePath);

// Replaces the old Jet file at `databasePath` by a schedule database holding `book`,
// protected with `password` (none when empty). The new file is written beside it under a
// temporary name and checked field by field; the original stays in the same folder under
// keptOriginalName(), and the new file is renamed into place. A kill at any instant leaves
// the old file or the whole new one under `databasePath`. Returns the path of the kept
// original. Throws StoreError, leaving the old file as it was.
QString replaceOldBook(const QString& databasePath, const OldBook& book, const QString& password);

// Writes `book` as a new schedule database at `targetPath`, which must not exist; the same
// checks as above, and nothing under `targetPath` unless it is whole. Throws StoreError.
void installConvertedBook(const QString& targetPath, const OldBook& book, const QString& password);

} // namespace store::jet
