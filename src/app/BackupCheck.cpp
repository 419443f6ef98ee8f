#include "app/BackupCheck.h"

#include "common/FailureLog.h"
#include "common/Globals.h"
#include "store/StoreError.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/password/DB_PASWARD_SET.h"
#include "windows/password/RestoreOffer.h"

#include <QDateTime>

namespace app {

namespace {

// The windows that hold the book open let go of it (each stores what it holds) before a copy
// takes its place.
void closeWindowsOnTheBook() {
    ui::unloadWindow<S_WRITE>();
    ui::unloadWindow<S_PRN>();
    ui::unloadWindow<DB_PASWARD_SET>();
}

} // namespace

BackupCheck::Checker BackupCheck::defaultChecker() {
    // The check of the copy with what the password prompt produced: the worker never asks.
    return [](const QString& copy, const QString& password, const std::atomic<bool>& stop) {
        return store::checkFile(copy, password, stop);
    };
}

BackupCheck::BackupCheck(const QString& folder, const QString& databasePath,
                         const QString& password, QObject* parent, Checker checker)
    : QObject(parent), folder_(folder), databasePath_(databasePath), password_(password) {
    result_ = std::async(std::launch::async,
                         [this, checker = std::move(checker), copy = folder_.pendingPath()] {
                             const store::FileCheck result = checker(copy, password_, stop_);
                             // Handled on the thread of the windows; dropped with this object when
                             // it is gone.
                             QMetaObject::invokeMethod(
                                 this,
                                 [this] {
                                     if (!settled_)
                                         settle(result_.get(), Telling::User);
                                 },
                                 Qt::QueuedConnection);
                             return result;
                         });
}

BackupCheck::~BackupCheck() {
    if (settled_)
        return;
    if (result_.wait_for(quitWait_) != std::future_status::ready)
        stop_ = true;
    settle(result_.get(), Telling::Nobody);
}

void BackupCheck::settle(store::FileCheck result, Telling telling) {
    settled_ = true;
    // A copy under a password that has been changed since is no backup of the book any more:
    // the change rewrote the book, and the next start copies it.
    if (DB_PAS != password_)
        result = store::FileCheck::Stopped;
    bool keptAside = false;
    switch (result) {
    case store::FileCheck::ScheduleBook:
        try {
            folder_.promotePending();
        } catch (const store::StoreError& e) {
            qCWarning(failureLog) << "backup copy not promoted:" << e.message();
            folder_.discardPending();
        }
        break;
    case store::FileCheck::Stopped:
        folder_.discardPending();
        break;
    case store::FileCheck::Damaged:
    case store::FileCheck::NotABook:
        keptAside = keepAside();
        break;
    }
    emit settled();
    // Last: the question runs the window events, and this object may be gone after it.
    if (keptAside && telling == Telling::User)
        restore_offer::offerNewestCopy(restore_offer::Finding::Damaged, password_,
                                       closeWindowsOnTheBook);
}

bool BackupCheck::keepAside() {
    // A copy that the password of the book does not open says nothing about the book.
    if (!store::opensAsScheduleBook(databasePath_, password_)) {
        folder_.discardPending();
        return false;
    }
    qCWarning(failureLog) << "the backup copy of this start failed its check";
    try {
        folder_.keepPendingAside(QDateTime::currentDateTime());
    } catch (const store::StoreError&) {
        folder_.discardPending();
    }
    return true;
}

} // namespace app
