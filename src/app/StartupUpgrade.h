#pragma once

#include <QString>

namespace app {

// Brings a book written by an older version of the program up to the current layout, before
// any window reads it, showing a progress window when that takes more than a moment. False
// when the book was written by a newer version: the user has been told, nothing was written,
// and start-up must end. Throws StoreError when the book cannot be upgraded.
bool bringBookUpToDate(const QString& databasePath, const QString& password);

} // namespace app
