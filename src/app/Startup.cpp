#include "app/Startup.h"

#include "app/DataFolder.h"
#include "app/InstanceLock.h"
#include "app/StartupBackup.h"
#include "app/StartupFailure.h"
#include "app/StartupUpgrade.h"
#include "app/import/OldBookImport.h"
#include "common/FailureLog.h"
#include "common/Globals.h"
#include "common/PasswordFlag.h"
#include "store/Database.h"
#include "store/FileCheck.h"
#include "store/QueryCatalogue.h"
#include "store/StoreError.h"
#include "ui/MessageBox.h"
#include "ui/WindowRegistry.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"
#include "windows/password/RestoreOffer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString startupFailureText = QStringLiteral("起動出来ません。ハードディスクの") +
                                   QLatin1Char('\r') + QStringLiteral("容量などを確認して下さい。");

// While start-up runs, the windows that come and go (the password prompt, message boxes) must
// not make the application quit: between the prompt's close and the main window's show no
// window is open.
class HoldQuitOnLastWindowClosed {
public:
    HoldQuitOnLastWindowClosed() : previous_(QApplication::quitOnLastWindowClosed()) {
        QApplication::setQuitOnLastWindowClosed(false);
    }
    ~HoldQuitOnLastWindowClosed() { QApplication::setQuitOnLastWindowClosed(previous_); }
    HoldQuitOnLastWindowClosed(const HoldQuitOnLastWindowClosed&) = delete;
    HoldQuitOnLastWindowClosed& operator=(const HoldQuitOnLastWindowClosed&) = delete;

private:
    bool previous_;
};

// The directory part of the executable's path: everything before its last separator.
QString directoryOf(const QString& executablePath) {
    const QString path = QDir::fromNativeSeparators(executablePath);
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

void setApplicationPaths(const QString& executablePath) {
    PROGRAM_PATH = directoryOf(executablePath);
    APP_PATH = app::dataFolder(PROGRAM_PATH);
    BACKUP_PATH = APP_PATH + QStringLiteral("/Back Up");
    HELP_FILE = PROGRAM_PATH + QStringLiteral("/MIRTE.HLP");
    DB_NAME = APP_PATH + QStringLiteral("/KDATA.mdb");
    KAKUDAI_PATH = APP_PATH + QStringLiteral("/KAKUDAI.DAT");
}

void createBackupFolder() {
    // Anything of that name, folder or plain file, is left as it is.
    if (QFileInfo::exists(BACKUP_PATH))
        return;
    if (!QDir().mkdir(BACKUP_PATH))
        throw app::StartupFailure(QStringLiteral("cannot create ") + BACKUP_PATH);
}

// A missing database can be put back from its newest backup; otherwise start-up cannot go on.
void requireDatabaseFile() {
    // A link that points nowhere counts as missing; anything else is for the copy to judge.
    if (QFileInfo::exists(DB_NAME))
        return;
    if (restore_offer::offerNewestCopy(restore_offer::Finding::Missing, std::nullopt) !=
        restore_offer::Outcome::Restored)
        throw app::StartupFailure(QStringLiteral("no database at ") + DB_NAME);
}

// Shows the password prompt and runs the window events until it reports an outcome. False
// when the user cancelled.
bool waitForPassword() {
    QPointer<DB_PASWARD> prompt = new DB_PASWARD;
    prompt->show();
    for (;;) {
        if (PAS_RESULT == 55)
            return true;
        if (PAS_RESULT == 13) {
            delete prompt;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// Shows the main window, which holds the lock of this program from now on: the lock goes when
// the main window does, and with it the program.
void showMainWindow(std::unique_ptr<app::InstanceLock> lock) {
    lock->setParent(ui::showWindowNormal<S_MAIN>());
    lock.release();
}

void tellAlreadyRunning() {
    ui::messageBox(QMessageBox::Information, ui::APP_TITLE,
                   QStringLiteral("ミルテ手帳は既に起動しています。"));
}

// An unencrypted file that the empty password does not open is damaged: no password would
// open it. When its newest backup opens without one, that copy is offered at once.
bool restoredDamagedPlainFile() {
    return store::looksUnencrypted(DB_NAME) &&
           restore_offer::offerNewestCopy(restore_offer::Finding::Damaged, QString()) ==
               restore_offer::Outcome::Restored;
}

} // namespace

StartResult Main(const QString& executablePath) {
    HoldQuitOnLastWindowClosed hold;
    try {
        setApplicationPaths(executablePath);
        // A second program on the same schedule book must not copy, check or prompt.
        auto lock = std::make_unique<app::InstanceLock>(APP_PATH);
        if (!lock->acquired()) {
            tellAlreadyRunning();
            return StartResult::Ended;
        }
        // An old schedule book is converted first, or the program ends untouched.
        const app::import::StartupImport imported = app::import::offerOldBookImport(DB_NAME);
        if (imported.outcome == app::import::StartupImport::Outcome::Ended)
            return StartResult::Ended;
        if (APP_PATH != PROGRAM_PATH)
            app::createFirstBook(DB_NAME, BACKUP_PATH);
        // A password change cut short leaves its temporary files beside the database.
        store::removePasswordChangeLeftovers(DB_NAME);
        createBackupFolder();
        requireDatabaseFile();
        app::StartupBackup backup(BACKUP_PATH);
        backup.take(DB_NAME);
        DB_CHECK();
        if (!imported.password.isEmpty()) {
            // The user has just given this password for the conversion; asking again would
            // only repeat the question.
            DB_PAS = imported.password;
        } else if (common::readPasswordFlag() != QStringLiteral("ERROR")) {
            if (!waitForPassword())
                return StartResult::Ended;
        }
        if (!backup.settle(DB_NAME, DB_PAS))
            return StartResult::Ended;
        // After the copy is taken, so that the copy keeps the book as it was.
        if (!app::bringBookUpToDate(DB_NAME, DB_PAS))
            return StartResult::Ended;
        showMainWindow(std::move(lock));
        return StartResult::Running;
    } catch (const std::exception& e) {
        qCWarning(failureLog) << "start-up failed:" << common::reasonOf(e);
        ui::messageBox(QMessageBox::NoIcon, ui::APP_TITLE, startupFailureText);
        return StartResult::Ended;
    }
}

void DB_CHECK() {
    DB_PAS.clear();
    try {
        store::OpenDatabase(DB_NAME, store::OPEN_CONNECT(DB_PAS));
    } catch (const std::exception& e) {
        qCInfo(failureLog) << "database does not open without a password:" << common::reasonOf(e);
        if (!store::isFileInUse(e) && restoredDamagedPlainFile())
            return;
        // Protected, damaged or locked: from now on every start asks for the password.
        common::writePasswordFlag();
    }
}
