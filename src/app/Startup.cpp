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
#include "store/FileCommit.h"
#include "store/Files.h"
#include "store/PasswordChange.h"
#include "store/QueryCatalogue.h"
#include "store/StoreError.h"
#include "store/jet/OldBookConversion.h"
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

const QString CRLF = QStringLiteral("\r\n");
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

// A book left in a program folder that cannot be written is not silently replaced by a new,
// empty one in the user's own data folder: the user is told and may copy it there. Throws
// StartupEnded when the user does not.
void adoptBookOfReadOnlyFolder() {
    const QString book = app::bookInReadOnlyProgramFolder(PROGRAM_PATH);
    if (book.isEmpty() || QFileInfo::exists(DB_NAME))
        return;
    const QString text = QStringLiteral("スケジュール帳「%1」のあるフォルダーには書き込めません。")
                             .arg(QDir::toNativeSeparators(book)) +
                         CRLF +
                         QStringLiteral("このスケジュール帳を「%1」にコピーして使いますか。")
                             .arg(QDir::toNativeSeparators(APP_PATH)) +
                         CRLF + QStringLiteral("「いいえ」を選ぶと終了します。");
    if (ui::messageBox(QMessageBox::Question, ui::APP_TITLE, text,
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        throw app::StartupEnded(QStringLiteral("the book in the read-only folder was not copied"));
    // Copied under the name a start clears away and renamed once whole: a kill or a power cut
    // during the copy leaves no half book, and the next start asks again.
    const QString incoming = DB_NAME + QStringLiteral(".restoring");
    store::files::copyFileDurably(book, incoming);
    store::files::renameDurably(incoming, DB_NAME);
}

// A backup folder that cannot be written gets its own message: the disk is not full. Throws
// StartupEnded once the user has been told.
void tellWhenBackupFolderIsReadOnly() {
    const QFileInfo folder(BACKUP_PATH);
    if (!folder.isDir() || folder.isWritable())
        return;
    ui::messageBox(
        QMessageBox::Warning, ui::ERROR_TITLE,
        QStringLiteral("「Back Up」フォルダーに書き込めないため、バックアップを作れません。") +
            CRLF + QStringLiteral("フォルダーの書き込みの許可を確かめてください。"));
    throw app::StartupEnded(QStringLiteral("backup folder not writable"));
}

void createBackupFolder() {
    // Anything of that name, folder or plain file, is left as it is.
    if (QFileInfo::exists(BACKUP_PATH))
        return;
    if (!QDir().mkdir(BACKUP_PATH))
        throw app::StartupFailure(QStringLiteral("cannot create ") + BACKUP_PATH);
    // The copies are the book's entries: for their owner alone.
    QFile::setPermissions(BACKUP_PATH, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A missing database can be put back from its newest whole backup; otherwise start-up cannot
// go on.
void requireDatabaseFile() {
    // A link that points nowhere counts as missing; anything else is for the copy to judge.
    if (QFileInfo::exists(DB_NAME))
        return;
    switch (restore_offer::offerNewestCopy(restore_offer::Finding::Missing, std::nullopt)) {
    case restore_offer::Outcome::Restored:
        return;
    case restore_offer::Outcome::NoCopy:
        if (restore_offer::hasCopies()) {
            restore_offer::tellNoWholeCopy(restore_offer::Finding::Missing);
            throw app::StartupEnded(QStringLiteral("no whole copy for the missing database"));
        }
        break;
    case restore_offer::Outcome::Declined:
        break;
    }
    throw app::StartupFailure(QStringLiteral("no database at ") + DB_NAME);
}

// A change of several files that a kill or a power cut interrupted is finished (or, when it
// had not been committed yet, its temporaries removed) before any of those files is read.
void finishInterruptedChanges() {
    // What a restore or a conversion leaves when it is killed before it switches anything.
    const QString book = store::files::resolved(DB_NAME);
    for (const QString& leftover :
         {book + QStringLiteral(".restoring"), book + QStringLiteral(".converting"),
          store::jet::keptOriginalName(book) + QStringLiteral(".converting")})
        if (store::files::isRegularFile(leftover))
            QFile::remove(leftover);
    store::finishInterruptedCommit(store::commitMarkerIn(QFileInfo(DB_NAME).absolutePath()),
                                   {QFileInfo(book).absolutePath(), BACKUP_PATH});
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
// the main window does, and with it the program. The check of this start's copy runs from now
// on; it ends before the lock goes, so that no second program takes a copy while this one
// still settles its own.
void showMainWindow(std::unique_ptr<app::InstanceLock> lock, app::StartupBackup& backup) {
    S_MAIN* window = ui::showWindowNormal<S_MAIN>();
    backup.checkInBackground(DB_NAME, DB_PAS, window);
    lock->setParent(window);
    lock.release();
}

void tellAlreadyRunning() {
    ui::messageBox(QMessageBox::Information, ui::APP_TITLE,
                   QStringLiteral("ミルテ手帳は既に起動しています。"));
}

// Whether a book that the empty password does not open, while the settings say that it has no
// password, is damaged: a plain file that does not open is, and so is one that a whole copy
// without a password stands for. Any other is taken for a book that has been given a password.
bool damagedWithoutPassword() {
    if (common::readPasswordFlag() != QStringLiteral("ERROR"))
        return false;
    return store::looksUnencrypted(DB_NAME) || !restore_offer::newestWholeCopy(QString()).isEmpty();
}

// Offers the newest whole copy in place of a damaged book without a password at once: there is
// no password to ask for. Throws StartupEnded when the book stays as it is.
void restoreDamagedBook() {
    using restore_offer::Finding;
    switch (restore_offer::offerNewestCopy(Finding::Damaged, QString())) {
    case restore_offer::Outcome::Restored:
        return;
    case restore_offer::Outcome::NoCopy:
        restore_offer::tellNoWholeCopy(Finding::Damaged);
        break;
    case restore_offer::Outcome::Declined:
        break;
    }
    throw app::StartupEnded(QStringLiteral("the damaged database was kept"));
}

// A protected book written before the derived key is moved over to it with every copy, once,
// at the first start that knows its password. The copy this start has taken and not yet
// checked moves over too, so that the check passes judgement on the file it promotes. A
// failure leaves every file as it was, and the files still open: the next start tries again.
void moveToDerivedKey(app::StartupBackup& backup) {
    if (DB_PAS.isEmpty())
        return;
    try {
        // The handle the prompt opened tells, without opening the file again.
        if (!store::Database::openShared(DB_NAME, DB_PAS)->oldKeyForm())
            return;
        auto book = store::Database::open(DB_NAME, DB_PAS, {.exclusive = true});
        if (!book->oldKeyForm())
            return;
        QStringList files = store::filesKeptBeside(DB_NAME, BACKUP_PATH);
        if (const QString pending = backup.folder().pendingPath(); QFileInfo(pending).isFile())
            files.append(pending);
        store::moveToDerivedKey(*book, files,
                                store::commitMarkerIn(QFileInfo(DB_NAME).absolutePath()));
    } catch (const std::exception& e) {
        qCWarning(failureLog) << "the book keeps its old key form:" << common::reasonOf(e);
    }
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
        finishInterruptedChanges();
        // An old schedule book is converted first, or the program ends untouched.
        const app::import::StartupImport imported = app::import::offerOldBookImport(DB_NAME);
        if (imported.outcome == app::import::StartupImport::Outcome::Ended)
            return StartResult::Ended;
        if (APP_PATH != PROGRAM_PATH) {
            adoptBookOfReadOnlyFolder();
            app::createFirstBook(DB_NAME, BACKUP_PATH);
            app::keepPrivate(APP_PATH, DB_NAME);
        }
        // A password change cut short leaves its temporary files beside the database.
        store::removePasswordChangeLeftovers(DB_NAME);
        createBackupFolder();
        requireDatabaseFile();
        app::StartupBackup backup(BACKUP_PATH);
        try {
            backup.take(DB_NAME);
        } catch (const app::StartupFailure&) {
            tellWhenBackupFolderIsReadOnly();
            throw;
        }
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
        moveToDerivedKey(backup);
        // After the copy is taken, so that the copy keeps the book as it was.
        if (!app::bringBookUpToDate(DB_NAME, DB_PAS))
            return StartResult::Ended;
        showMainWindow(std::move(lock), backup);
        return StartResult::Running;
    } catch (const app::StartupEnded& e) {
        qCInfo(failureLog) << "start-up ended:" << e.what();
        return StartResult::Ended;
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
        // A damaged book never gets the entry: every later start would ask its user for a
        // password that never existed.
        if (!store::isFileInUse(e) && damagedWithoutPassword()) {
            restoreDamagedBook();
            return;
        }
        // Protected or locked: from now on every start asks for the password.
        common::writePasswordFlag();
    }
}
