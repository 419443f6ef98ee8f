// The start-up backups: damaged, missing and foreign databases offered back from their newest
// good copy (which no bad start replaces), generations kept and pruned, copies taken while
// another process saves, backups brought to a new password, a second program on the same
// application directory, symbolic links, and a table that lets two records share an ID.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "PasswordPromptUser.h"
#include "StoreFixtures.h"
#include "Typing.h"

#include "app/BackupCheck.h"
#include "app/Startup.h"
#include "app/import/ImportCommand.h"
#include "common/Globals.h"
#include "store/BackupFolder.h"
#include "store/Database.h"
#include "store/FileCheck.h"
#include "store/FileCommit.h"
#include "store/Files.h"
#include "store/Layout.h"
#include "store/StoreError.h"
#include "ui/WindowRegistry.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QDir>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Database = AppDirFixture::Database;
Q_DECLARE_METATYPE(AppDirFixture::Database)
Q_DECLARE_METATYPE(std::function<QDateTime(int)>)

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString secretText = QStringLiteral("極秘の打ち合わせ");

enum class Damage { Truncated, PageOverwritten, Foreign };

QString questionText(const QString& finding, const QString& copy, bool keptAside) {
    QString text =
        finding + CRLF +
        QStringLiteral("「Back Up」フォルダーにある%1のバックアップで元に戻しますか。")
            .arg(store::files::modifiedAt(copy).toString(QStringLiteral("yyyy年M月d日 H時mm分")));
    if (keptAside)
        text += CRLF + QStringLiteral("今のファイルは名前を変えて残します。");
    return text;
}

const QString damagedFinding =
    QStringLiteral("スケジュール帳のファイル「KDATA.mdb」が壊れていて読めません。");
const QString foreignFinding =
    QStringLiteral("「KDATA.mdb」はミルテ手帳のスケジュール帳ではありません。");
const QString refusalText =
    foreignFinding + CRLF + QStringLiteral("このファイルには何も書き込まずに終了します。");

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray anotherProgramsDatabase(const QString& folder) {
    const QString path = folder + QStringLiteral("/other.db");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return fileBytes(path);
}

// Damages the database as a disk error, a half-copied file or another program would.
void damage(const QString& path, Damage how, const QString& scratch) {
    QByteArray bytes = fileBytes(path);
    switch (how) {
    case Damage::Truncated:
        bytes.truncate(bytes.size() / 2);
        break;
    case Damage::PageOverwritten: {
        // A page in the middle of the file, well past the first one that any open reads.
        const qsizetype at = (bytes.size() / 2) & ~qsizetype(1023);
        for (qsizetype i = at; i < at + 200; ++i)
            bytes[i] = char(0xA5);
        break;
    }
    case Damage::Foreign:
        bytes = anotherProgramsDatabase(scratch);
        break;
    }
    // A new file in its place, as a copy over it makes: the handle an earlier start of this
    // test process left open does not serve it.
    writeFile(path + QStringLiteral(".new"), bytes);
    QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                     QFile::encodeName(path).constData()) == 0);
}

void fillBook(const QString& path, const QString& password) {
    QVector<fixtures::Record> records;
    for (int i = 0; i < 300; ++i)
        records.append({QDate(2026, 1, 1).addDays(i),
                        QStringLiteral("題%1").arg(i),
                        {},
                        {},
                        secretText + QString(300, QChar(u'文'))});
    fixtures::insertRecords(path, password, records);
}

void fillBook(const AppDirFixture& app) {
    fillBook(app.databasePath(), app.password());
}

// Starts the program as the user does: the password typed when the prompt asks, then キャンセル
// unless it was accepted.
StartResult start(const AppDirFixture& app, const QString& typed) {
    PromptUser user({Try{typed}});
    return Main(app.executablePath());
}

// Types the old password, the new one and the new one again into the password change window
// and presses its button.
void changePasswordInWindow(const QString& current, const QString& next) {
    auto* window = ui::showWindow<DB_PASWARD_SET>();
    for (int box = 0; box < 3; ++box) {
        window->MaskEdBox1[box]->setFocus();
        window->MaskEdBox1[box]->clear();
        fixtures::typeText(window->MaskEdBox1[box], box == 0 ? current : next);
    }
    QTest::mouseClick(window->Command1, Qt::LeftButton);
}

void endRun() {
    AppDirFixture::closeAllWindows();
    AppDirFixture::resetGlobals();
}

QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

using fixtures::integrityCheck;
using fixtures::opensWith;

// Puts `bytes` over the file from `offset` on, as a disk error does, in a new file put in its
// place (a handle an earlier start left open does not serve it).
void overwrite(const QString& path, qsizetype offset, const QByteArray& bytes) {
    QByteArray content = fileBytes(path);
    content.replace(offset, bytes.size(), bytes);
    writeFile(path + QStringLiteral(".new"), content);
    QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                     QFile::encodeName(path).constData()) == 0);
}

// Starts the program once after each of `changes` changes of the book, `perStart` new entries
// each, the book's time of change set to `changedAt(start)`.
void startAfterChanges(const AppDirFixture& app, int changes, int perStart,
                       const std::function<QDateTime(int)>& changedAt) {
    for (int n = 0; n < changes; ++n) {
        QVector<fixtures::Record> records;
        for (int i = 0; i < perStart; ++i)
            records.append({QDate(2026, 5, 1).addDays(i),
                            QStringLiteral("第%1回").arg(n),
                            {},
                            {},
                            secretText});
        fixtures::insertRecords(app.databasePath(), app.password(), records);
        QVERIFY(store::files::setModifiedNs(app.databasePath(),
                                            changedAt(n).toMSecsSinceEpoch() * 1000000));
        MessageBoxScript boxes;
        QCOMPARE(start(app, app.password()), StartResult::Running);
        endRun();
    }
}

// Starts the program as the user does, lets the check of its copy end, and closes it.
void startToTheEnd(const AppDirFixture& app) {
    MessageBoxScript boxes;
    QCOMPARE(start(app, app.password()), StartResult::Running);
    QVERIFY(AppDirFixture::waitForBackupCheck());
    endRun();
}

QDateTime dayApart(int start) {
    return QDateTime(QDate(2026, 5, 1).addDays(start), QTime(9, 0));
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

private slots:
    void testDamagedDatabaseIsOfferedItsNewestCopy_data();
    void testDamagedDatabaseIsOfferedItsNewestCopy();
    void testMissingDatabaseIsOfferedItsNewestCopy();
    void testGenerationsAreKeptAndPruned();
    void testCopiesTakenWhileAnotherProcessSavesAreWhole();
    void testBackupsTakeEveryNewPassword();
    void testSecondProgramOnTheSameDirectoryEndsAtOnce();
    void testStaleLockOfAKilledProgramIsTakenOver();
    void testTableWithDuplicateIdsIsRefused();
    void testStaleJournalBesideAFileRestoredByHand();
    void testRestoreMovesTheJournalAsideWithTheDamagedFile();
    void testSymbolicLinkAsDatabaseThroughAPasswordChange();
    void testSymbolicLinkPlantedAsTheTemporaryCopy();
    void testRestoreOffersTheNewestWholeCopy_data();
    void testRestoreOffersTheNewestWholeCopy();
    void testDamagedBookWithoutPasswordIsNeverAskedForOne_data();
    void testDamagedBookWithoutPasswordIsNeverAskedForOne();
    void testGenerationsFollowTheOrderTheyWereMade_data();
    void testGenerationsFollowTheOrderTheyWereMade();
    void testFilesKeptAsideNeverReplaceEachOther();
    void testPasswordChangeNamesWhatItCannotProtect_data();
    void testPasswordChangeNamesWhatItCannotProtect();
    void testStartRemovesLeftoverTemporaries();
    void testStartFinishesAnInterruptedChange();
    void testStrayFolderNamedLikeTheLockIsNoRunningProgram();
    void testPipeInPlaceOfABookNeverHangs();
    void testCopyIsCheckedWhileTheMainWindowIsShown_data();
    void testCopyIsCheckedWhileTheMainWindowIsShown();
    void testClosingDuringTheCheck_data();
    void testClosingDuringTheCheck();
};

void TestBackups::testDamagedDatabaseIsOfferedItsNewestCopy_data() {
    QTest::addColumn<Database>("kind");
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("restore");
    for (const bool restore : {true, false}) {
        const char* answer = restore ? "yes" : "no";
        QTest::addRow("plain, cut in half, %s", answer)
            << Database::Plain << int(Damage::Truncated) << restore;
        QTest::addRow("plain, a page overwritten, %s", answer)
            << Database::Plain << int(Damage::PageOverwritten) << restore;
        QTest::addRow("plain, another program's database, %s", answer)
            << Database::Plain << int(Damage::Foreign) << restore;
        QTest::addRow("encrypted, cut in half, %s", answer)
            << Database::Encrypted << int(Damage::Truncated) << restore;
        QTest::addRow("encrypted, a page overwritten, %s", answer)
            << Database::Encrypted << int(Damage::PageOverwritten) << restore;
    }
}

void TestBackups::testDamagedDatabaseIsOfferedItsNewestCopy() {
    QFETCH(Database, kind);
    QFETCH(int, how);
    QFETCH(bool, restore);
    AppDirFixture app(kind);
    fillBook(app);
    QTemporaryDir scratch;
    {
        MessageBoxScript boxes;
        QCOMPARE(start(app, app.password()), StartResult::Running);
    }
    endRun();
    const QByteArray good = fileBytes(app.databasePath());
    QCOMPARE(fileBytes(app.backupCopyPath()), good);

    damage(app.databasePath(), Damage(how), scratch.path());
    const QByteArray damaged = fileBytes(app.databasePath());
    const bool foreign = Damage(how) == Damage::Foreign;
    // A page overwritten past the first one still opens: the copy's check finds it.
    const bool opens = Damage(how) == Damage::PageOverwritten;
    MessageBoxScript boxes;
    boxes.expect(
        questionText(foreign ? foreignFinding : damagedFinding, app.backupCopyPath(), true),
        QMessageBox::Question, QStringLiteral("ミルテ手帳"),
        restore ? QMessageBox::Yes : QMessageBox::No);
    // A plain file that does not open is found damaged before any password is asked for; kept
    // as it is, start-up ends without asking for one. A file that opens is found by the check
    // of its copy, which ends while the main window is shown: the question comes then, once.
    const StartResult result = start(app, app.password());
    if (opens) {
        QCOMPARE(result, StartResult::Running);
        QVERIFY(boxes.shownTexts().isEmpty());
        QVERIFY(AppDirFixture::waitForBackupCheck());
    }
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(boxes.shownTexts().size(), 1);

    // The newest good copy is never replaced by the damaged file.
    QCOMPARE(fileBytes(app.backupCopyPath()), good);
    const QStringList inBackUp = namesIn(app.path(QStringLiteral("Back Up")));
    QCOMPARE(inBackUp.size(), opens ? 2 : 1);
    if (opens)
        QVERIFY2(inBackUp.first().endsWith(QStringLiteral("-failed-check.mdb")),
                 qPrintable(inBackUp.first()));
    if (restore) {
        QCOMPARE(result, StartResult::Running);
        QCOMPARE(fileBytes(app.databasePath()), good);
        QCOMPARE(integrityCheck(app.databasePath(), app.password()), QStringLiteral("ok"));
        const QStringList aside =
            QDir(app.dir()).entryList({QStringLiteral("KDATA-*-damaged.mdb")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(app.path(aside.first())), damaged);
    } else {
        // A file that opens is used as it is; one that does not ends start-up (a plain one at
        // once, an encrypted one when the user cancels the prompt); another program's database
        // is refused.
        QCOMPARE(result, opens ? StartResult::Running : StartResult::Ended);
        QCOMPARE(fileBytes(app.databasePath()), damaged);
    }
}

void TestBackups::testMissingDatabaseIsOfferedItsNewestCopy() {
    AppDirFixture app(Database::Encrypted);
    fillBook(app);
    {
        MessageBoxScript boxes;
        QCOMPARE(start(app, app.password()), StartResult::Running);
    }
    endRun();
    const QByteArray good = fileBytes(app.backupCopyPath());
    QVERIFY(QFile::remove(app.databasePath()));
    const QString missing =
        QStringLiteral("スケジュール帳のファイル「KDATA.mdb」が見つかりません。");

    // No: the start-up failure, as before.
    {
        MessageBoxScript boxes;
        boxes.expect(questionText(missing, app.backupCopyPath(), false), QMessageBox::Question,
                     QStringLiteral("ミルテ手帳"), QMessageBox::No);
        boxes.expect(QStringLiteral("起動出来ません。ハードディスクの\r容量などを確認して下さい。"),
                     QMessageBox::NoIcon, QStringLiteral("ミルテ手帳"));
        QCOMPARE(start(app, app.password()), StartResult::Ended);
        QVERIFY(boxes.verifyAllShown());
        QVERIFY(!QFileInfo::exists(app.databasePath()));
    }
    endRun();
    // Yes: the copy is put in place and start-up goes on to the password.
    MessageBoxScript boxes;
    boxes.expect(questionText(missing, app.backupCopyPath(), false), QMessageBox::Question,
                 QStringLiteral("ミルテ手帳"), QMessageBox::Yes);
    QCOMPARE(start(app, app.password()), StartResult::Running);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(fileBytes(app.databasePath()), good);
    QCOMPARE(fileBytes(app.backupCopyPath()), good);
}

void TestBackups::testGenerationsAreKeptAndPruned() {
    AppDirFixture app;
    MessageBoxScript boxes;
    const QString folder = app.path(QStringLiteral("Back Up"));
    // Twenty starts, each after a change: five on the same day, the rest a day apart.
    const QDateTime first(QDate(2026, 1, 1), QTime(9, 0));
    QVector<QDateTime> changes;
    for (int i = 0; i < 20; ++i) {
        const QDateTime changed = i < 5 ? first.addSecs(3600 * i) : first.addDays(i);
        fixtures::insertRecords(app.databasePath(), {},
                                {{changed.date(), QStringLiteral("第%1回").arg(i), {}, {}, {}}});
        QVERIFY(
            store::files::setModifiedNs(app.databasePath(), changed.toMSecsSinceEpoch() * 1000000));
        changes.append(changed);
        QCOMPARE(Main(app.executablePath()), StartResult::Running);
        endRun();
    }
    // A start on an unchanged file keeps no second copy of it.
    const QStringList before = namesIn(folder);
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    endRun();
    QCOMPARE(namesIn(folder), before);

    store::BackupFolder backups(folder);
    const QStringList copies = backups.goodCopies();
    QCOMPARE(copies.size(), store::BackupFolder::KEPT_COPIES);
    QCOMPARE(copies.size(), namesIn(folder).size());
    // The newest three are the last three starts; beyond them one copy a day, the newest
    // first, each holding the records of its start.
    for (int i = 0; i < copies.size(); ++i) {
        const int startIndex = 19 - i;
        QCOMPARE(store::files::modifiedAt(copies[i]), changes[startIndex]);
        QCOMPARE(fixtures::storedIds(copies[i], {}).size(), startIndex + 1);
        QCOMPARE(integrityCheck(copies[i], {}), QStringLiteral("ok"));
    }
    for (int i = 1; i < copies.size(); ++i)
        QVERIFY2(QRegularExpression(QStringLiteral("^KDATA-\\d{6}-\\d{8}-\\d{6}\\.mdb$"))
                     .match(QFileInfo(copies[i]).fileName())
                     .hasMatch(),
                 qPrintable(copies[i]));
    QCOMPARE(QFileInfo(copies[0]).fileName(), QStringLiteral("KDATA.mdb"));
}

void TestBackups::testCopiesTakenWhileAnotherProcessSavesAreWhole() {
    AppDirFixture app;
    fillBook(app);
    const QString driver =
        QCoreApplication::applicationDirPath() + QStringLiteral("/record_change_driver");
    QProcess saver;
    saver.start(driver,
                {app.databasePath(), QString(), QStringLiteral("300"), QStringLiteral("7")});
    QVERIFY(saver.waitForStarted());
    QVERIFY(saver.waitForReadyRead(20000));
    saver.readAllStandardOutput();
    store::BackupFolder backups(app.path(QStringLiteral("Back Up")));
    QDir().mkpath(backups.folder());
    int taken = 0;
    for (int i = 0; i < 10; ++i) {
        if (!backups.takePendingCopy(app.databasePath()))
            continue;
        ++taken;
        QCOMPARE(integrityCheck(backups.pendingPath(), {}), QStringLiteral("ok"));
        // Room for the saves between the copies; what the saver reports is read meanwhile.
        saver.waitForReadyRead(100);
    }
    saver.waitForReadyRead(100);
    const QByteArray saved = saver.readAllStandardOutput();
    saver.kill();
    saver.waitForFinished();
    QCOMPARE(taken, 10);
    QVERIFY2(saved.count("done") > 0, (saved + saver.readAllStandardError()).constData());
}

void TestBackups::testBackupsTakeEveryNewPassword() {
    AppDirFixture app;
    fillBook(app);
    const QString folder = app.path(QStringLiteral("Back Up"));
    // Three generations of the book.
    for (int i = 0; i < 3; ++i) {
        fixtures::insertRecords(app.databasePath(), {},
                                {{QDate(2026, 2, 1 + i), secretText, {}, {}, {}}});
        QCOMPARE(Main(app.executablePath()), StartResult::Running);
        endRun();
    }
    QCOMPARE(store::BackupFolder(folder).goodCopies().size(), 3);
    QString current;
    for (const QString& next : {QStringLiteral("鍵;一"), QStringLiteral("two 2"), QString()}) {
        APP_PATH = app.dir();
        BACKUP_PATH = folder;
        DB_NAME = app.databasePath();
        DB_PAS = current;
        MessageBoxScript boxes;
        if (next.isEmpty())
            boxes.expect(QStringLiteral("新しいパスワードが空です。\r\n"
                                        "パスワードによる保護を解除しますか？"),
                         QMessageBox::Question, QStringLiteral("選択表示"), QMessageBox::Yes);
        boxes.expect(QStringLiteral("パスワードが変更されました。"), QMessageBox::Information,
                     QStringLiteral("ミルテ手帳"));
        changePasswordInWindow(current, next);
        QVERIFY(boxes.verifyAllShown());
        endRun();

        const QStringList copies = store::BackupFolder(folder).goodCopies();
        QCOMPARE(copies.size(), 3);
        for (const QString& copy : copies) {
            QVERIFY2(opensWith(copy, next), qPrintable(copy));
            QVERIFY2(!opensWith(copy, current), qPrintable(copy));
            QCOMPARE(integrityCheck(copy, next), QStringLiteral("ok"));
            // The re-encrypted copy keeps its layout version, which the rewrite does not carry
            // by itself.
            auto db = store::Database::open(copy, next, {.readOnly = true});
            QCOMPARE(store::layout::versionOf(*db), store::layout::CURRENT);
        }
        QCOMPARE(namesIn(folder).size(), 3);
        // With a password, no file of the folder holds an entry in the clear.
        if (!next.isEmpty())
            for (const QString& name : namesIn(folder))
                QVERIFY2(!fileBytes(folder + QLatin1Char('/') + name).contains(secretText.toUtf8()),
                         qPrintable(name));
        current = next;
    }
}

void TestBackups::testSecondProgramOnTheSameDirectoryEndsAtOnce() {
    AppDirFixture app;
    QLockFile running(app.path(QStringLiteral("mirte.lock")));
    QVERIFY(running.tryLock(0));
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("ミルテ手帳は既に起動しています。"), QMessageBox::Information,
                 QStringLiteral("ミルテ手帳"));
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(boxes.verifyAllShown());
    // Nothing copied, checked or asked.
    QVERIFY(!QFileInfo::exists(app.path(QStringLiteral("Back Up"))));
    QVERIFY(!app.passwordFlag().isValid());
    running.unlock();

    // Once the first program has ended, a start goes on, and holds the lock while it runs.
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QLockFile second(app.path(QStringLiteral("mirte.lock")));
    QVERIFY(!second.tryLock(0));
    endRun();
    QVERIFY(second.tryLock(0));
}

void TestBackups::testStaleLockOfAKilledProgramIsTakenOver() {
    AppDirFixture app;
    // A program that took the lock and was killed before it could let it go.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(app.path(QStringLiteral("mirte.lock")));
        lock.tryLock(0);
        ::_exit(lock.isLocked() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(QFileInfo::exists(app.path(QStringLiteral("mirte.lock"))));
    MessageBoxScript boxes;
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
}

void TestBackups::testTableWithDuplicateIdsIsRefused() {
    AppDirFixture app(Database::None);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(app.databasePath()).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE スケジュール帳 (ID INTEGER, 日付 TEXT, タイトル TEXT, 検索キー１ "
                 "TEXT, 検索キー２ TEXT, スケジュール TEXT);"
                 "INSERT INTO スケジュール帳 (ID, タイトル) VALUES (1, 'a'), (1, 'b');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const QByteArray bytes = fileBytes(app.databasePath());
    MessageBoxScript boxes;
    boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(fileBytes(app.databasePath()), bytes);
    QVERIFY(namesIn(app.path(QStringLiteral("Back Up"))).isEmpty());
    QVERIFY(!app.passwordFlag().isValid());
}

void TestBackups::testStaleJournalBesideAFileRestoredByHand() {
    AppDirFixture app(Database::None);
    QTemporaryDir work;
    // A crash in the middle of a save left the file and its journal.
    fixtures::crashInTheMiddleOfASave(work.path(), app.databasePath(), {});
    const QString journal = app.databasePath() + QStringLiteral("-journal");
    QVERIFY(QFileInfo::exists(journal));
    // The user copies a good backup of another book over KDATA.mdb and leaves the journal.
    const QString good = work.filePath(QStringLiteral("good.mdb"));
    fixtures::createDatabase(good);
    fillBook(good, {});
    QVERIFY(QFile::remove(app.databasePath()));
    QVERIFY(QFile::copy(good, app.databasePath()));
    QDir().mkpath(app.path(QStringLiteral("Back Up")));
    QVERIFY(QFile::copy(app.databasePath(), app.backupCopyPath()));
    const QByteArray backup = fileBytes(app.backupCopyPath());

    // Starting rolls the stale journal back into the restored file, as any reader would; here
    // that brings back the crashed book. Whatever it turns the file into, the backup of the
    // restored book is not lost, and only a copy that passes its check is kept as good.
    MessageBoxScript boxes;
    QCOMPARE(start(app, QString()), StartResult::Running);
    QVERIFY(!QFileInfo::exists(journal));
    const QStringList copies =
        store::BackupFolder(app.path(QStringLiteral("Back Up"))).goodCopies();
    bool backupKept = false;
    for (const QString& copy : copies) {
        QCOMPARE(integrityCheck(copy, {}), QStringLiteral("ok"));
        backupKept = backupKept || fileBytes(copy) == backup;
    }
    QVERIFY(backupKept);
    QCOMPARE(integrityCheck(app.databasePath(), {}), QStringLiteral("ok"));
}

void TestBackups::testRestoreMovesTheJournalAsideWithTheDamagedFile() {
    AppDirFixture app;
    fillBook(app);
    store::BackupFolder backups(app.path(QStringLiteral("Back Up")));
    QDir().mkpath(backups.folder());
    QVERIFY(QFile::copy(app.databasePath(), app.backupCopyPath()));
    const QString journal = app.databasePath() + QStringLiteral("-journal");
    writeFile(journal, "a journal of the damaged file");
    writeFile(app.databasePath(), "the damaged file");
    QVERIFY(QFile::setPermissions(app.databasePath(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));

    const QDateTime now(QDate(2026, 12, 13), QTime(9, 30, 12));
    const QString aside = store::restoreNewestCopy(backups, app.databasePath(), now);

    QCOMPARE(aside, app.path(QStringLiteral("KDATA-20261213-093012-damaged.mdb")));
    QCOMPARE(fileBytes(aside), QByteArray("the damaged file"));
    QCOMPARE(fileBytes(aside + QStringLiteral("-journal")),
             QByteArray("a journal of the damaged file"));
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(fileBytes(app.databasePath()), fileBytes(app.backupCopyPath()));
    QCOMPARE(QFileInfo(app.databasePath()).permissions() & QFileDevice::Permissions(0x7077),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void TestBackups::testSymbolicLinkAsDatabaseThroughAPasswordChange() {
    AppDirFixture app(Database::None);
    const QString real = app.path(QStringLiteral("books/KDATA-real.mdb"));
    QDir().mkpath(app.path(QStringLiteral("books")));
    fixtures::createDatabase(real);
    fixtures::insertRecords(real, {}, {{QDate(2026, 3, 3), secretText, {}, {}, {}}});
    QVERIFY(QFile::link(real, app.databasePath()));
    {
        MessageBoxScript boxes;
        QCOMPARE(Main(app.executablePath()), StartResult::Running);
    }
    endRun();
    APP_PATH = app.dir();
    BACKUP_PATH = app.path(QStringLiteral("Back Up"));
    DB_NAME = app.databasePath();
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("パスワードが変更されました。"), QMessageBox::Information,
                 QStringLiteral("ミルテ手帳"));
    changePasswordInWindow({}, QStringLiteral("secret"));
    QVERIFY(boxes.verifyAllShown());
    endRun();

    // The link still points to the file, which now carries the password.
    QVERIFY(QFileInfo(app.databasePath()).isSymLink());
    QVERIFY(opensWith(real, QStringLiteral("secret")));
    QVERIFY(!fileBytes(real).contains(secretText.toUtf8()));
    QVERIFY(!fileBytes(app.backupCopyPath()).contains(secretText.toUtf8()));
    QCOMPARE(fixtures::storedIds(app.databasePath(), QStringLiteral("secret")).size(), 1);
}

void TestBackups::testSymbolicLinkPlantedAsTheTemporaryCopy() {
    AppDirFixture app;
    const QString victim = app.path(QStringLiteral("victim.txt"));
    writeFile(victim, "someone else's file");
    QDir().mkpath(app.path(QStringLiteral("Back Up")));
    QVERIFY(QFile::link(victim, app.path(QStringLiteral("Back Up/KDATA.mdb.copying"))));
    MessageBoxScript boxes;
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QVERIFY(AppDirFixture::waitForBackupCheck());
    QCOMPARE(fileBytes(victim), QByteArray("someone else's file"));
    QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
}

void TestBackups::testRestoreOffersTheNewestWholeCopy_data() {
    QTest::addColumn<Database>("kind");
    QTest::addColumn<bool>("bookMissing");
    QTest::addRow("plain, book missing") << Database::Plain << true;
    QTest::addRow("plain, book cut in half") << Database::Plain << false;
    QTest::addRow("encrypted, book missing") << Database::Encrypted << true;
    QTest::addRow("encrypted, book cut in half") << Database::Encrypted << false;
}

void TestBackups::testRestoreOffersTheNewestWholeCopy() {
    QFETCH(Database, kind);
    QFETCH(bool, bookMissing);
    AppDirFixture app(kind);
    // The newest copy holds ten entries, the one before it five; then the newest copy's first
    // page is lost.
    startAfterChanges(app, 2, 5, dayApart);
    const QStringList copies =
        store::BackupFolder(app.path(QStringLiteral("Back Up"))).goodCopies();
    QCOMPARE(copies.size(), 2);
    const QString older = copies[1];
    const QByteArray olderBytes = fileBytes(older);
    overwrite(copies[0], 0, QByteArray(4096, '\0'));
    const QByteArray zeroed = fileBytes(copies[0]);
    QTemporaryDir scratch;
    if (bookMissing)
        QVERIFY(QFile::remove(app.databasePath()));
    else
        damage(app.databasePath(), Damage::Truncated, scratch.path());

    MessageBoxScript boxes;
    const QString finding =
        bookMissing ? QStringLiteral("スケジュール帳のファイル「KDATA.mdb」が見つかりません。")
                    : damagedFinding;
    boxes.expect(questionText(finding, older, !bookMissing), QMessageBox::Question,
                 QStringLiteral("ミルテ手帳"), QMessageBox::Yes);
    QCOMPARE(start(app, app.password()), StartResult::Running);
    QVERIFY(boxes.verifyAllShown());
    endRun();

    QCOMPARE(fileBytes(app.databasePath()), olderBytes);
    QCOMPARE(fixtures::storedIds(app.databasePath(), app.password()).size(), 5);
    // The copy that failed is passed over, not lost.
    bool zeroedKept = false;
    for (const QString& name : namesIn(app.path(QStringLiteral("Back Up"))))
        zeroedKept = zeroedKept || fileBytes(app.path(QStringLiteral("Back Up/") + name)) == zeroed;
    QVERIFY(zeroedKept);
    // A book without a password never gets the entry that makes start-up ask for one.
    QCOMPARE(app.passwordFlag().isValid(), kind == Database::Encrypted);
}

void TestBackups::testDamagedBookWithoutPasswordIsNeverAskedForOne_data() {
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("restore");
    for (const bool restore : {true, false}) {
        const char* answer = restore ? "yes" : "no";
        QTest::addRow("first page zeroed, %s", answer)
            << qsizetype(0) << qsizetype(4096) << restore;
        QTest::addRow("bytes 100 to 111 overwritten, %s", answer)
            << qsizetype(100) << qsizetype(12) << restore;
    }
}

void TestBackups::testDamagedBookWithoutPasswordIsNeverAskedForOne() {
    QFETCH(qsizetype, offset);
    QFETCH(qsizetype, length);
    QFETCH(bool, restore);
    AppDirFixture app(Database::Plain);
    fillBook(app);
    startAfterChanges(app, 1, 1, dayApart);
    const QByteArray good = fileBytes(app.backupCopyPath());
    overwrite(app.databasePath(), offset, QByteArray(length, char(offset == 0 ? 0 : 0x5A)));
    const QByteArray damaged = fileBytes(app.databasePath());

    for (int run = 0; run < (restore ? 1 : 2); ++run) {
        MessageBoxScript boxes;
        boxes.expect(questionText(damagedFinding, app.backupCopyPath(), true),
                     QMessageBox::Question, QStringLiteral("ミルテ手帳"),
                     restore ? QMessageBox::Yes : QMessageBox::No);
        PromptUser user({Try{QString()}});
        const StartResult result = Main(app.executablePath());
        QVERIFY(boxes.verifyAllShown());
        QVERIFY(!user.sawPrompt());
        QVERIFY(!app.passwordFlag().isValid());
        endRun();
        if (restore) {
            QCOMPARE(result, StartResult::Running);
            QCOMPARE(fileBytes(app.databasePath()), good);
        } else {
            // Kept as it is: the next start offers the copy again, still without a prompt.
            QCOMPARE(result, StartResult::Ended);
            QCOMPARE(fileBytes(app.databasePath()), damaged);
        }
    }
}

void TestBackups::testGenerationsFollowTheOrderTheyWereMade_data() {
    QTest::addColumn<int>("changes");
    QTest::addColumn<std::function<QDateTime(int)>>("changedAt");
    const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0));
    QTest::addRow("twelve changes within one second")
        << 12 << std::function<QDateTime(int)>([noon](int n) { return noon.addMSecs(n * 10); });
    // Five changes dated on the 13th, then the clock is set back to the 1st.
    QTest::addRow("clock set back") << 12 << std::function<QDateTime(int)>([noon](int n) {
        return n < 5 ? noon.addSecs(n * 60) : noon.addDays(-12).addSecs(n * 60);
    });
}

void TestBackups::testGenerationsFollowTheOrderTheyWereMade() {
    QFETCH(int, changes);
    QFETCH(std::function<QDateTime(int)>, changedAt);
    AppDirFixture app(Database::Plain);
    startAfterChanges(app, changes, 1, changedAt);
    const QStringList copies =
        store::BackupFolder(app.path(QStringLiteral("Back Up"))).goodCopies();
    QVERIFY(copies.size() >= store::BackupFolder::KEPT_WHATEVER_THE_DAY);
    // Newest first in the order the starts made them: the newest three are the last three
    // starts, and every older copy kept is older than the one before it.
    QVector<int> held;
    for (const QString& copy : copies)
        held.append(int(fixtures::storedIds(copy, {}).size()));
    for (int i = 0; i < held.size(); ++i) {
        if (i < store::BackupFolder::KEPT_WHATEVER_THE_DAY)
            QCOMPARE(held[i], changes - i);
        else
            QVERIFY2(held[i] < held[i - 1], qPrintable(copies[i]));
    }
}

void TestBackups::testFilesKeptAsideNeverReplaceEachOther() {
    AppDirFixture app;
    store::BackupFolder backups(app.path(QStringLiteral("Back Up")));
    QDir().mkpath(backups.folder());
    QVERIFY(QFile::copy(app.databasePath(), app.backupCopyPath()));
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 30, 12));
    // Two restores within one second, each of a differently damaged file with its journal.
    for (const QByteArray& damaged : {QByteArray("first"), QByteArray("second")}) {
        writeFile(app.databasePath(), damaged);
        writeFile(app.databasePath() + QStringLiteral("-journal"), damaged + " journal");
        store::restoreNewestCopy(backups, app.databasePath(), now);
    }
    QCOMPARE(fileBytes(app.path(QStringLiteral("KDATA-20261213-093012-damaged.mdb"))),
             QByteArray("first"));
    QCOMPARE(fileBytes(app.path(QStringLiteral("KDATA-20261213-093012-damaged-2.mdb"))),
             QByteArray("second"));
    QCOMPARE(fileBytes(app.path(QStringLiteral("KDATA-20261213-093012-damaged-2.mdb-journal"))),
             QByteArray("second journal"));
}

void TestBackups::testPasswordChangeNamesWhatItCannotProtect_data() {
    QTest::addColumn<bool>("deleteThem");
    QTest::addRow("deleted") << true;
    QTest::addRow("kept") << false;
}

void TestBackups::testPasswordChangeNamesWhatItCannotProtect() {
    QFETCH(bool, deleteThem);
    AppDirFixture app(Database::Plain);
    fillBook(app);
    startAfterChanges(app, 1, 1, dayApart);
    const QString folder = app.path(QStringLiteral("Back Up"));
    // A damaged copy in the clear that no password opens, a whole book kept aside by a
    // restore, and a link to another program's database planted among the copies.
    const QString unreadable = folder + QStringLiteral("/KDATA-20260101-000000-failed-check.mdb");
    writeFile(unreadable, QByteArray("SQLite format 3", 16) + secretText.toUtf8());
    const QString keptAside = app.path(QStringLiteral("KDATA-20260101-000000-damaged.mdb"));
    QVERIFY(QFile::copy(app.databasePath(), keptAside));
    QTemporaryDir elsewhere;
    const QByteArray other = anotherProgramsDatabase(elsewhere.path());
    const QString otherPath = elsewhere.filePath(QStringLiteral("other.db"));
    const QString link = folder + QStringLiteral("/KDATA-20200101-000000.mdb");
    QVERIFY(QFile::link(otherPath, link));

    APP_PATH = app.dir();
    BACKUP_PATH = folder;
    DB_NAME = app.databasePath();
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("パスワードが変更されました。"), QMessageBox::Information,
                 QStringLiteral("ミルテ手帳"));
    boxes.expect(QStringLiteral("次のファイルは新しいパスワードにできませんでした。") + CRLF +
                     QStringLiteral("Back Up/KDATA-20260101-000000-failed-check.mdb") + CRLF +
                     QStringLiteral("削除しますか。"),
                 QMessageBox::Question, QStringLiteral("ミルテ手帳"),
                 deleteThem ? QMessageBox::Yes : QMessageBox::No);
    changePasswordInWindow({}, QStringLiteral("secret"));
    QVERIFY(boxes.verifyAllShown());
    endRun();

    QCOMPARE(QFileInfo::exists(unreadable), !deleteThem);
    for (const QString& file : {app.databasePath(), app.backupCopyPath(), keptAside}) {
        QVERIFY2(opensWith(file, QStringLiteral("secret")), qPrintable(file));
        QVERIFY2(!fileBytes(file).contains(secretText.toUtf8()), qPrintable(file));
    }
    // Nothing that is not a file of the folder is followed or touched.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileBytes(otherPath), other);
    QCOMPARE(app.passwordFlag(), QVariant(QStringLiteral("1")));
}

void TestBackups::testStartRemovesLeftoverTemporaries() {
    AppDirFixture app;
    fillBook(app);
    startAfterChanges(app, 1, 1, dayApart);
    const QByteArray book = fileBytes(app.databasePath());
    const QByteArray copy = fileBytes(app.backupCopyPath());
    // What a restore, a conversion and a change of several files leave when they are killed
    // before they switch anything.
    const QStringList leftovers{
        QStringLiteral("KDATA.mdb.restoring"), QStringLiteral("KDATA.mdb.converting"),
        QStringLiteral("KDATA.mdb.replacement"), QStringLiteral("KDATA.mdb.replacement-journal"),
        QStringLiteral("Back Up/KDATA.mdb.replacement")};
    for (const QString& name : leftovers)
        writeFile(app.path(name), secretText.toUtf8());
    MessageBoxScript boxes;
    QCOMPARE(start(app, app.password()), StartResult::Running);
    endRun();
    for (const QString& name : leftovers)
        QVERIFY2(!QFileInfo::exists(app.path(name)), qPrintable(name));
    QCOMPARE(fileBytes(app.databasePath()), book);
    QCOMPARE(fileBytes(app.backupCopyPath()), copy);
}

void TestBackups::testStartFinishesAnInterruptedChange() {
    AppDirFixture app;
    fillBook(app);
    startAfterChanges(app, 2, 1, dayApart);
    const QStringList copies =
        store::BackupFolder(app.path(QStringLiteral("Back Up"))).goodCopies();
    QCOMPARE(copies.size(), 2);
    // A change to a new password killed after its marker was written and the book renamed:
    // the copies still wait under their temporary names.
    const QString newPassword = QStringLiteral("新しい");
    {
        for (const QString& file : copies + QStringList{app.databasePath()}) {
            auto db = store::Database::open(file, app.password(), {.exclusive = true});
            db->exportWithPassword(store::FileCommit::temporaryOf(file), newPassword);
        }
        // The marker as a commit writes it, then the first rename.
        const QString marker = store::commitMarkerIn(app.dir());
        QFile file(marker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("replacing 1\n");
        for (const QString& target : QStringList{app.databasePath()} + copies)
            file.write(QUrl::toPercentEncoding(target) + '\n');
        file.close();
        QVERIFY(
            ::rename(
                QFile::encodeName(store::FileCommit::temporaryOf(app.databasePath())).constData(),
                QFile::encodeName(app.databasePath()).constData()) == 0);
    }
    app.setPasswordFlag(QStringLiteral("1"));
    MessageBoxScript boxes;
    QCOMPARE(start(app, newPassword), StartResult::Running);
    endRun();
    for (const QString& file : copies + QStringList{app.databasePath()}) {
        QVERIFY2(opensWith(file, newPassword), qPrintable(file));
        QVERIFY2(!opensWith(file, app.password()), qPrintable(file));
    }
    QVERIFY(!QFileInfo::exists(store::commitMarkerIn(app.dir())));
    QVERIFY(QDir(app.path(QStringLiteral("Back Up")))
                .entryList({QStringLiteral("*.replacement*")}, QDir::Files)
                .isEmpty());
}

void TestBackups::testStrayFolderNamedLikeTheLockIsNoRunningProgram() {
    AppDirFixture app;
    QVERIFY(QDir().mkdir(app.path(QStringLiteral("mirte.lock"))));
    MessageBoxScript boxes;
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    // While that program runs, the lock holds all the same: a second start ends at once.
    boxes.expect(QStringLiteral("ミルテ手帳は既に起動しています。"), QMessageBox::Information,
                 QStringLiteral("ミルテ手帳"));
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(boxes.verifyAllShown());
    endRun();
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
}

void TestBackups::testPipeInPlaceOfABookNeverHangs() {
    AppDirFixture app(Database::None);
    QVERIFY(::mkfifo(QFile::encodeName(app.databasePath()).constData(), 0600) == 0);
    {
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("起動出来ません。ハードディスクの\r容量などを確認して下さい。"),
                     QMessageBox::NoIcon, QStringLiteral("ミルテ手帳"));
        QCOMPARE(Main(app.executablePath()), StartResult::Ended);
        QVERIFY(boxes.verifyAllShown());
    }
    // Nothing is held after it: the lock went with that start.
    QVERIFY(QFile::remove(app.databasePath()));
    fixtures::createDatabase(app.databasePath());
    MessageBoxScript boxes;
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    endRun();
    // Converting a pipe as an old book refuses it at once.
    const QString pipe = app.path(QStringLiteral("old.mdb"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QCOMPARE(app::import::runImportCommand(app.path(QStringLiteral("elsewhere/MIRTE.EXE")), pipe),
             1);
}

void TestBackups::testCopyIsCheckedWhileTheMainWindowIsShown_data() {
    QTest::addColumn<Database>("kind");
    QTest::newRow("plain") << Database::Plain;
    QTest::newRow("encrypted") << Database::Encrypted;
}

void TestBackups::testCopyIsCheckedWhileTheMainWindowIsShown() {
    QFETCH(Database, kind);
    AppDirFixture app(kind);
    fillBook(app);
    startToTheEnd(app);
    const QByteArray previous = fileBytes(app.backupCopyPath());
    fixtures::insertRecords(app.databasePath(), app.password(),
                            {{QDate(2026, 7, 1), QStringLiteral("前の日の予定"), {}, {}, {}}});
    const QByteArray atStart = fileBytes(app.databasePath());
    const QVector<qint64> idsAtStart = fixtures::storedIds(app.databasePath(), app.password());
    store::BackupFolder backups(app.path(QStringLiteral("Back Up")));

    MessageBoxScript boxes;
    PromptUser user({Try{app.password()}});
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    // The main window is there while the copy of this start still waits for its check.
    auto* window = ui::loadedWindow<S_MAIN>();
    QVERIFY(window && window->isVisible());
    auto* check = window->findChild<app::BackupCheck*>();
    QVERIFY(check && check->running());
    QVERIFY(QFileInfo::exists(backups.pendingPath()));
    QCOMPARE(fileBytes(app.backupCopyPath()), previous);

    // A save made meanwhile goes to the book.
    fixtures::insertRecords(app.databasePath(), app.password(),
                            {{QDate(2026, 7, 2), QStringLiteral("確認中の保存"), {}, {}, {}}});
    // The check opens the copy with the password given at the start: the prompt never comes
    // back.
    QSignalSpy settled(check, &app::BackupCheck::settled);
    QDeadlineTimer deadline(60000);
    while (settled.isEmpty() && !deadline.hasExpired()) {
        settled.wait(20);
        QVERIFY(!shownPrompt());
    }
    QCOMPARE(settled.size(), 1);
    QVERIFY(boxes.verifyAllShown());
    QVERIFY(boxes.shownTexts().isEmpty());

    // The copy of this start is the newest good copy: the book as it was at the start, whole,
    // without the save made during the check; the previous copy stays beside it.
    QVERIFY(!QFileInfo::exists(backups.pendingPath()));
    QCOMPARE(fileBytes(app.backupCopyPath()), atStart);
    QCOMPARE(integrityCheck(app.backupCopyPath(), app.password()), QStringLiteral("ok"));
    QCOMPARE(fixtures::storedIds(app.backupCopyPath(), app.password()), idsAtStart);
    QCOMPARE(fixtures::storedIds(app.databasePath(), app.password()).size(), idsAtStart.size() + 1);
    const QStringList copies = backups.goodCopies();
    QCOMPARE(copies.size(), 2);
    QCOMPARE(fileBytes(copies[1]), previous);
}

void TestBackups::testClosingDuringTheCheck_data() {
    QTest::addColumn<bool>("checkEnds");
    // A check still reading when the program closes is stopped; one that ends within the wait
    // is settled as usual.
    QTest::newRow("stopped") << false;
    QTest::newRow("waited for") << true;
}

void TestBackups::testClosingDuringTheCheck() {
    QFETCH(bool, checkEnds);
    AppDirFixture app(Database::Encrypted);
    fillBook(app);
    startToTheEnd(app);
    const QByteArray previous = fileBytes(app.backupCopyPath());
    fixtures::insertRecords(app.databasePath(), app.password(),
                            {{QDate(2026, 7, 1), QStringLiteral("閉じる前の予定"), {}, {}, {}}});
    const QString folder = app.path(QStringLiteral("Back Up"));
    store::BackupFolder backups(folder);

    if (checkEnds) {
        MessageBoxScript boxes;
        QCOMPARE(start(app, app.password()), StartResult::Running);
        auto* check = ui::loadedWindow<S_MAIN>()->findChild<app::BackupCheck*>();
        QVERIFY(check && check->running());
        check->setQuitWait(std::chrono::milliseconds(60000));
        // The user closes the program with the main window.
        ui::loadedWindow<S_MAIN>()->Command3->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ui::loadedWindow<S_MAIN>());
        QVERIFY(boxes.verifyAllShown());
        endRun();
        QVERIFY(!QFileInfo::exists(backups.pendingPath()));
        QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
        QCOMPARE(backups.goodCopies().size(), 2);
        return;
    }
    // The copy of this start, its check still reading when the window that owns it goes: a
    // check that only ends once it is told to stop.
    QVERIFY(backups.takePendingCopy(app.databasePath()));
    {
        QWidget window;
        auto* check =
            new app::BackupCheck(folder, app.databasePath(), app.password(), &window,
                                 [](const QString&, const QString&, const std::atomic<bool>& stop) {
                                     while (!stop)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                     return store::FileCheck::Stopped;
                                 });
        check->setQuitWait(std::chrono::milliseconds(0));
    }
    QVERIFY(!QFileInfo::exists(backups.pendingPath()));
    // The unchecked copy is gone; the newest good copy is the one of the start before.
    QCOMPARE(fileBytes(app.backupCopyPath()), previous);
    QCOMPARE(namesIn(folder), QStringList{QStringLiteral("KDATA.mdb")});
    // The next start finds the book changed and copies it again.
    startToTheEnd(app);
    QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
    QCOMPARE(integrityCheck(app.backupCopyPath(), app.password()), QStringLiteral("ok"));
}

QTEST_MAIN(TestBackups)
#include "test_backups.moc"
