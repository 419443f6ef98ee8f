#pragma once

#include "store/BackupFolder.h"

class QObject;

namespace app {

class BackupCheck;

// The backup copy taken at this start: taken before the password is known, checked once it is,
// and only then made the newest good copy. A copy that opens as a schedule book is checked
// through after the main window shows (BackupCheck); one that does not is judged before. A copy
// neither settled nor handed to its check by the end of start-up (the password prompt was
// cancelled) is discarded.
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

    // Looks at the copy with the password that opened the database. One that opens as a schedule
    // book is left for checkInBackground. Any other is checked through at once: a damaged one
    // is kept aside, and the newest good copy is offered in place of the database. False when
    // the database is not a schedule book of this program and the user did not take a copy in
    // its place: start-up must end.
    bool settle(const QString& databasePath, const QString& password);

    // Hands the copy left by settle to a check on a thread of its own, owned by `owner`;
    // nullptr when no copy is left.
    BackupCheck* checkInBackground(const QString& databasePath, const QString& password,
                                   QObject* owner);

    store::BackupFolder& folder() { return folder_; }

private:
    bool settleNow(const QString& databasePath, const QString& password);

    store::BackupFolder folder_;
    bool handedOver_ = false;
};

} // namespace app
