#pragma once

#include <QString>

namespace store {
class StoreError;
}

namespace report {

// What kept the schedule book at `databasePath` from being read, in whole sentences: the file
// is in use by the password change, the password is wrong, the file is no schedule book, the
// file is missing, or, for anything else, that it could not be read. Lines break only between
// phrases.
QString cannotReadText(const QString& databasePath, const store::StoreError& error);

} // namespace report
