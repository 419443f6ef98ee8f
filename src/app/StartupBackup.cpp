#include "app/StartupBackup.h"

#include "app/BackupCheck.h"
#include "app/StartupFailure.h"
#include "store/Database.h"
#include "store/FileCheck.h"
#include "store/StoreError.h"
#include "windows/password/RestoreOffer.h"

#include <QDateTime>
#include <QFileInfo>

namespace app {

using restore_offer::Finding;
using restore_offer::Outcome;

namespace {

// Through the handle that the start-up probe or the password prompt left idle: the key is not
// derived again, and only the header and the schema are read.
bool opensAsScheduleBook(const QString& databasePath, const QString& password) {
    try {
        return store::holdsScheduleTable(*store::Database::openShared(databasePath, password));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

StartupBackup::StartupBackup(const QString& folder) : folder_(folder) {}

StartupBackup::~StartupBackup() {
    if (!handedOver_)
        folder_.discardPending();
}

void StartupBackup::take(const QString& databasePath) {
    try {
        folder_.removeLeftovers();
        if (!folder_.newestIsCurrent(databasePath))
            folder_.takePendingCopy(databasePath);
    } catch (const store::StoreError& e) {
        throw StartupFailure(e.message());
    }
}

bool StartupBackup::settle(const QString& databasePath, const QString& password) {
    if (!QFileInfo::exists(folder_.pendingPath()))
        return true;
    // The copy is the book as it was a moment ago: a book that opens as a schedule book leaves
    // reading every page of its copy for after the window has shown.
    if (opensAsScheduleBook(databasePath, password))
        return true;
    return settleNow(databasePath, password);
}

BackupCheck* StartupBackup::checkInBackground(const QString& databasePath, const QString& password,
                                              QObject* owner) {
    if (!QFileInfo::exists(folder_.pendingPath()))
        return nullptr;
    handedOver_ = true;
    return new BackupCheck(folder_.folder(), databasePath, password, owner);
}

bool StartupBackup::settleNow(const QString& databasePath, const QString& password) {
    switch (store::checkFile(folder_.pendingPath(), password)) {
    case store::FileCheck::ScheduleBook:
        try {
            folder_.promotePending();
        } catch (const store::StoreError& e) {
            throw StartupFailure(e.message());
        }
        return true;
    case store::FileCheck::NotABook:
        folder_.discardPending();
        switch (restore_offer::offerNewestCopy(Finding::NotABook, password)) {
        case Outcome::Restored:
            return true;
        case Outcome::NoCopy:
            restore_offer::refuseForeignFile();
            return false;
        case Outcome::Declined:
            return false;
        }
        return false;
    case store::FileCheck::Damaged:
    case store::FileCheck::Stopped:
        break;
    }
    // A copy that the password of the database does not open says nothing about the
    // database: the password was never given.
    if (!store::opensAsScheduleBook(databasePath, password)) {
        folder_.discardPending();
        return true;
    }
    try {
        folder_.keepPendingAside(QDateTime::currentDateTime());
    } catch (const store::StoreError&) {
        folder_.discardPending();
    }
    restore_offer::offerNewestCopy(Finding::Damaged, password);
    return true;
}

} // namespace app
