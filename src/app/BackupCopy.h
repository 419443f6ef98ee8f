#pragma once

#include <QString>

namespace app {

// Replaces `folder`/<file name> with a copy of the database file `databasePath`.
//
// A journal left beside the database by an interrupted transaction is first rolled back, so
// that the copy holds committed records only. The copy is written to a temporary file in
// `folder`, forced to disk and renamed over the previous copy: an interruption at any instant
// leaves the previous copy or the new one, never half of one.
//
// Throws StartupFailure when the database is missing or the copy cannot be made.
void refreshBackupCopy(const QString& databasePath, const QString& folder);

} // namespace app
