#include "app/StartupBackup.h"

#include "app/StartupFailure.h"
#include "store/FileCheck.h"
#include "store/StoreError.h"
#include "windows/password/RestoreOffer.h"

#include <QDateTime>
#include <QFileInfo>

namespace app {

using restore_offer::Finding;
using restore_offer::Outcome;

StartupBackup::StartupBackup(const QString& folder) : folder_(folder) {}

StartupBackup::~StartupBackup() {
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
