#pragma once

#include "store/BackupFolder.h"
#include "store/FileCheck.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>

namespace app {

// Checks the copy taken at this start on a thread of its own while the user works with the
// main window, then makes it the newest good copy; a copy that fails is kept aside and the
// newest good copy is offered in place of the book, once. The thread reads the copy alone,
// through a connection of its own: it never opens or locks the book.
//
// Destroyed before the check has ended (the program is closing), it waits a moment for the
// check and otherwise stops it: the unchecked copy is deleted, never promoted, and the next
// start copies the book again.
class BackupCheck : public QObject {
    Q_OBJECT

public:
    // How long closing the program waits for a check that has not ended.
    static constexpr std::chrono::milliseconds QUIT_WAIT{1000};

    // Reads the copy at `copy` whole with `password`; gives up with FileCheck::Stopped soon
    // after `stop` turns true.
    using Checker = std::function<store::FileCheck(const QString& copy, const QString& password,
                                                   const std::atomic<bool>& stop)>;

    // Starts checking the pending copy of `folder` with the password the book opened with.
    BackupCheck(const QString& folder, const QString& databasePath, const QString& password,
                QObject* parent, Checker checker = defaultChecker());
    static Checker defaultChecker();
    ~BackupCheck() override;
    BackupCheck(const BackupCheck&) = delete;
    BackupCheck& operator=(const BackupCheck&) = delete;

    // True until the copy has been promoted, kept aside or deleted.
    bool running() const { return !settled_; }
    void setQuitWait(std::chrono::milliseconds wait) { quitWait_ = wait; }

signals:
    // The copy has been promoted, kept aside or deleted.
    void settled();

private:
    enum class Telling { User, Nobody };
    void settle(store::FileCheck result, Telling telling);
    // Keeps a copy that failed aside; false when it says nothing about the book and is deleted.
    bool keepAside();

    store::BackupFolder folder_;
    QString databasePath_;
    QString password_;
    std::chrono::milliseconds quitWait_ = QUIT_WAIT;
    std::atomic<bool> stop_{false};
    std::future<store::FileCheck> result_;
    bool settled_ = false;
};

} // namespace app
