#pragma once

#include "store/BackupFolder.h"

namespace app {

// The backup copy taken at this start: taken before the password is known, checked once it is,
// and only then made the newest good copy. A copy not settled by the end of start-up (the
// password prompt was cancelled) is discarded.
class StartupBackup {
public:
    explicit StartupBackup(const QString& folder);
    ~StartupBackup();
    StartupBackup(const StartupBackup&) = delete;
    StartupBackup& operator=(const StartupBackup&) = delete;

    // Copies the database, unless the newest good copy already holds it as it is. A file
    // another program holds for writing all along is not copied: the previous copies stay. Throws
    // StartupFailure when the copy cannot be made.
    void take(const QString& databasePath);

    // Checks the copy with the password that opened the database: a whole schedule book
    // becomes the newest good copy; a damaged one is kept aside, and the newest good copy is
    // offered in place of the database. False when the database is not a schedule book of
    // this program and the user did not take a copy in its place: start-up must end.
    bool settle(const QString& databasePath, const QString& password);

    store::BackupFolder& folder() { return folder_; }

private:
    store::BackupFolder folder_;
};

} // namespace app
