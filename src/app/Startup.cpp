#include "app/Startup.h"

#include "app/BackupCopy.h"
#include "app/StartupFailure.h"
#include "common/FailureLog.h"
#include "common/Globals.h"
#include "common/PasswordFlag.h"
#include "store/Database.h"
#include "store/QueryCatalogue.h"
#include "ui/MessageBox.h"
#include "ui/WindowRegistry.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"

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
    APP_PATH = directoryOf(executablePath);
    BACKUP_PATH = APP_PATH + QStringLiteral("/Back Up");
    HELP_FILE = APP_PATH + QStringLiteral("/MIRTE.HLP");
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

void showMainWindow() {
    ui::showWindowNormal<S_MAIN>();
}

} // namespace

StartResult Main(const QString& executablePath) {
    HoldQuitOnLastWindowClosed hold;
    try {
        setApplicationPaths(executablePath);
        // A password change cut short leaves its temporary files beside the database.
        store::removePasswordChangeLeftovers(DB_NAME);
        createBackupFolder();
        app::refreshBackupCopy(DB_NAME, BACKUP_PATH);
        DB_CHECK();
        if (common::readPasswordFlag() != QStringLiteral("ERROR")) {
            if (!waitForPassword())
                return StartResult::Ended;
        }
        showMainWindow();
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
        // Protected, damaged or locked: from now on every start asks for the password.
        common::writePasswordFlag();
    }
}
