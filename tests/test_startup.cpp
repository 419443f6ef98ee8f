// The start-up sequence in a temporary application directory: paths, backup copy, database
// probe, the settings entry, the password prompt and the start-up failure.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "StartupDriver.h"
#include "StoreFixtures.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

using Database = AppDirFixture::Database;
// Registering the enum lets QTest::addColumn<Database> and QFETCH carry it as a row value; the
// StartResult line below does the same for testPasswordEntryAndPrompt.
Q_DECLARE_METATYPE(AppDirFixture::Database)
Q_DECLARE_METATYPE(StartResult)

namespace {

// The expected text of the start-up failure box, with a bare carriage return between its two
// halves that the shown text must also contain.
const QString failureText = QStringLiteral("起動出来ません。ハードディスクの") + QLatin1Char('\r') +
                            QStringLiteral("容量などを確認して下さい。");
// The warning expected once for each refused password, so testPasswordEntryAndPrompt queues it as
// many times as the row's refusals count.
const QString refusalText = QStringLiteral("パスワードが違います。");

using fixtures::visibleWindows;

// Returns the first visible top-level window that is an S_MAIN, or null when start-up left none on
// screen.
S_MAIN* shownMainWindow() {
    for (QWidget* w : visibleWindows())
        if (auto* main = qobject_cast<S_MAIN*>(w))
            return main;
    return nullptr;
}

// Truncate makes shorter bytes replace the whole file. A failed QVERIFY or QCOMPARE returns from
// this helper only, so the calling test goes on and the failure is reported when it ends.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Works the password prompt as the user does, as soon as start-up shows it. A step is
// "ok:<password>" (type it over whatever is in the box, click ＯＫ), "enter:<password>" (type
// it, press Shift+Enter) or "cancel" (click キャンセル).
class PromptUser {
public:
    // The timer polls every 10 ms while Main runs start-up. The object must therefore exist before
    // Main is called, and it stays armed until it is destroyed or the prompt is found.
    explicit PromptUser(QStringList steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { workPrompt(); });
        timer_.start();
    }

    // Stays false when no prompt ever appeared. testStartupFailure relies on this to show that a
    // broken start never asks for a password.
    bool sawPrompt() const { return sawPrompt_; }
    QString caption() const { return caption_; }
    // Other windows on screen while the prompt was.
    int windowsBeside() const { return windowsBeside_; }

private:
    // Finds the prompt among the visible top-level windows; null while start-up has not shown it
    // yet.
    DB_PASWARD* shownPrompt() const {
        for (QWidget* w : visibleWindows())
            if (auto* prompt = qobject_cast<DB_PASWARD*>(w))
                return prompt;
        return nullptr;
    }

    // The steps run in order on the first tick that finds the prompt. An accepted password can
    // close and delete the prompt, so the QPointer is checked before each further step and becomes
    // null rather than dangling.
    void workPrompt() {
        QPointer<DB_PASWARD> prompt = shownPrompt();
        if (!prompt)
            return;
        // Stopped before any step, because a refused password shows a message box while this
        // handler is still running, and the timer must not start a second run of the steps
        // meanwhile.
        timer_.stop();
        sawPrompt_ = true;
        caption_ = prompt->windowTitle();
        // One is subtracted for the prompt itself: a prompt shown alone gives 0, which is what
        // testPasswordEntryAndPrompt expects.
        windowsBeside_ = int(visibleWindows().size()) - 1;
        for (const QString& step : steps_) {
            if (!prompt || !prompt->isVisible()) {
                QTest::qFail("the prompt closed before all its steps were done", __FILE__,
                             __LINE__);
                return;
            }
            if (step == QStringLiteral("cancel")) {
                QTest::mouseClick(prompt->Command2, Qt::LeftButton);
                continue;
            }
            // section(':', 1) keeps everything after the first colon. So "ok: a;pwd=b " gives "
            // a;pwd=b " with its blanks, and "ok:" gives an empty password.
            const QString password = step.section(QLatin1Char(':'), 1);
            // Ctrl+A then Backspace empties the box first, so text left by an earlier refused step
            // is replaced and not added to.
            QTest::keyClick(prompt->Text1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(prompt->Text1, Qt::Key_Backspace);
            QTest::keyClicks(prompt->Text1, password);
            // The box masks its input, one asterisk per character: "wrong" shows as five
            // asterisks, and an empty password shows as nothing.
            QCOMPARE(prompt->Text1->displayText(), QString(password.size(), QLatin1Char('*')));
            if (step.startsWith(QStringLiteral("enter:")))
                QTest::keyClick(prompt->Text1, Qt::Key_Return, Qt::ShiftModifier);
            else
                QTest::mouseClick(prompt->Command1, Qt::LeftButton);
        }
        // After the last step the prompt may still be shown while PAS_RESULT is not 13, the value
        // a prompt that ended start-up leaves. Then the test fails, and キャンセル is clicked so that
        // Main can return instead of waiting.
        if (prompt && prompt->isVisible() && PAS_RESULT != 13) {
            // Start-up would wait for ever: end it, and the test with it.
            QTest::qFail("the prompt is still waiting after its last step", __FILE__, __LINE__);
            QTest::mouseClick(prompt->Command2, Qt::LeftButton);
        }
    }

    // Worked in order, once, by workPrompt.
    QStringList steps_;
    QTimer timer_;
    bool sawPrompt_ = false;
    // Caught when the prompt is first found, before any step can change or close it.
    QString caption_;
    int windowsBeside_ = 0;
};

using fixtures::integrityCheck;

} // namespace

// Each test with a _data partner runs once per row of its table. Main, the globals and the
// application directory are checked after each start.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void testApplicationPathsIgnoreTheExecutableName_data();
    void testApplicationPathsIgnoreTheExecutableName();
    void testBackupCopyIsRefreshedAtEveryStart_data();
    void testBackupCopyIsRefreshedAtEveryStart();
    void testStartupFailure_data();
    void testStartupFailure();
    void testPasswordEntryAndPrompt_data();
    void testPasswordEntryAndPrompt();
    void testBackupCopyHoldsNoUncommittedChange_data();
    void testBackupCopyHoldsNoUncommittedChange();
    void testLeftoversOfAPasswordChangeAreRemoved();
};

// The rows differ only in the case of the name and its extension; every row must give the same
// paths and window.
void TestStartup::testApplicationPathsIgnoreTheExecutableName_data() {
    QTest::addColumn<QString>("executable");
    QTest::newRow("upper-case .EXE") << QStringLiteral("MIRTE.EXE");
    QTest::newRow("lower-case .exe") << QStringLiteral("mirte.exe");
    QTest::newRow("mixed-case .Exe") << QStringLiteral("Mirte.Exe");
    QTest::newRow("no extension") << QStringLiteral("mirte");
}

void TestStartup::testApplicationPathsIgnoreTheExecutableName() {
    QFETCH(QString, executable);
    AppDirFixture app;
    MessageBoxScript boxes;

    // Running means start-up finished and left the program going with its windows shown.
    QCOMPARE(Main(app.executablePath(executable)), StartResult::Running);

    // Every path is built from the executable's directory alone, so no part of the executable's
    // name can reach them.
    QCOMPARE(APP_PATH, app.dir());
    QCOMPARE(BACKUP_PATH, app.dir() + QStringLiteral("/Back Up"));
    QCOMPARE(HELP_FILE, app.dir() + QStringLiteral("/MIRTE.HLP"));
    QCOMPARE(DB_NAME, app.dir() + QStringLiteral("/KDATA.mdb"));
    QCOMPARE(KAKUDAI_PATH, app.dir() + QStringLiteral("/KAKUDAI.DAT"));
    S_MAIN* main = shownMainWindow();
    QVERIFY(main);
    QCOMPARE(main->windowTitle(), QStringLiteral("ミルテ手帳"));
    // The main window opens neither minimized nor maximized.
    QCOMPARE(main->windowState(), Qt::WindowNoState);
}

void TestStartup::testBackupCopyIsRefreshedAtEveryStart_data() {
    QTest::addColumn<Database>("database");
    QTest::newRow("plain database") << Database::Plain;
    QTest::newRow("encrypted database") << Database::Encrypted;
}

// Runs with a plain and with an encrypted database; the copy must match the database byte for byte
// after each start.
void TestStartup::testBackupCopyIsRefreshedAtEveryStart() {
    QFETCH(Database, database);
    AppDirFixture app(database);
    MessageBoxScript boxes;
    fixtures::insertRecords(app.databasePath(), app.password(),
                            {{QDate(2000, 1, 1), QStringLiteral("初詣"), {}, {}, {}}});
    // For a plain database without a settings entry no prompt appears, and these steps simply go
    // unused.
    const QStringList answers{QStringLiteral("ok:") + app.password()};

    {
        // The braces destroy the PromptUser, and with it its timer, before the checks and before
        // the next start builds its own.
        PromptUser user(answers);
        QCOMPARE(Main(app.executablePath()), StartResult::Running);
    }
    QVERIFY(QFileInfo(app.path(QStringLiteral("Back Up"))).isDir());
    QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));

    // A later start: the copy follows the database as it is at that start.
    AppDirFixture::closeAllWindows();
    // Clears the globals the first start set, so the second Main starts as a fresh run does.
    AppDirFixture::resetGlobals();
    fixtures::insertRecords(app.databasePath(), app.password(),
                            {{QDate(2000, 1, 2), QStringLiteral("書き初め"), {}, {}, {}}});
    // A precondition: the added record makes the database differ from the copy, so the equality
    // after the second start proves the copy was refreshed.
    QVERIFY(fileBytes(app.backupCopyPath()) != fileBytes(app.databasePath()));
    {
        PromptUser user(answers);
        QCOMPARE(Main(app.executablePath()), StartResult::Running);
    }
    QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
    QCOMPARE(fixtures::storedIds(app.backupCopyPath(), app.password()).size(), 2);
    // The previous copy stays beside it under its generation, date and time.
    const QStringList inFolder = QDir(app.path(QStringLiteral("Back Up")))
                                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Two entries: the current KDATA.mdb and the copy made by the earlier start.
    QCOMPARE(inFolder.size(), 2);
    QVERIFY(inFolder.contains(QStringLiteral("KDATA.mdb")));
    // entryList sorts by name by default, and '-' sorts before '.', so the earlier copy "KDATA-…"
    // comes before "KDATA.mdb".
    const QString earlier = app.path(QStringLiteral("Back Up/") + inFolder.first());
    QVERIFY2(QRegularExpression(QStringLiteral("^KDATA-\\d{6}-\\d{8}-\\d{6}\\.mdb$"))
                 .match(inFolder.first())
                 .hasMatch(),
             qPrintable(inFolder.first()));
    // The earlier copy holds only the record stored before the first start.
    QCOMPARE(fixtures::storedIds(earlier, app.password()).size(), 1);
}

// Ways the application directory is broken before start-up. Rows carry them as int because this
// enum is not registered as a meta-type.
enum class Breakage { BackUpIsAFile, DatabaseMissing, DatabaseIsAFolder, SettingsUnusable };

void TestStartup::testStartupFailure_data() {
    QTest::addColumn<Database>("database");
    QTest::addColumn<int>("breakage");
    QTest::addColumn<bool>("backupCopied");
    QTest::newRow("plain file named Back Up")
        << Database::Plain << int(Breakage::BackUpIsAFile) << false;
    QTest::newRow("no KDATA.mdb") << Database::None << int(Breakage::DatabaseMissing) << false;
    QTest::newRow("KDATA.mdb is a folder")
        << Database::None << int(Breakage::DatabaseIsAFolder) << false;
    // A copy is kept only once it has been checked, after the password: none this time.
    QTest::newRow("settings store unreadable")
        << Database::Plain << int(Breakage::SettingsUnusable) << false;
    QTest::newRow("settings store unwritable when the probe records the password")
        << Database::Encrypted << int(Breakage::SettingsUnusable) << false;
}

void TestStartup::testStartupFailure() {
    QFETCH(Database, database);
    QFETCH(int, breakage);
    QFETCH(bool, backupCopied);
    AppDirFixture app(database);
    // Compared afterwards, to show that start-up neither removed nor overwrote a file the user put
    // where the backup folder belongs.
    const QByteArray backUpFile("a file of the user's, not a folder");
    switch (Breakage(breakage)) {
    case Breakage::BackUpIsAFile:
        writeFile(app.path(QStringLiteral("Back Up")), backUpFile);
        break;
    case Breakage::DatabaseMissing:
        break;
    case Breakage::DatabaseIsAFolder:
        QVERIFY(QDir().mkdir(app.databasePath()));
        break;
    case Breakage::SettingsUnusable:
        // A folder where the settings file belongs: it can be neither read nor written.
        QVERIFY(QDir().mkpath(app.settingsFile()));
        break;
    }
    MessageBoxScript boxes;
    boxes.expect(failureText, QMessageBox::NoIcon, QStringLiteral("ミルテ手帳"));
    // If a prompt appeared against expectation, this cancels it so Main can return; the sawPrompt
    // check then fails the row.
    PromptUser user({QStringLiteral("cancel")});

    QCOMPARE(Main(app.executablePath()), StartResult::Ended);

    QVERIFY(boxes.verifyAllShown());
    QVERIFY(!user.sawPrompt());
    QVERIFY(visibleWindows().isEmpty());
    // An invalid QVariant means start-up wrote no settings entry.
    QVERIFY(!app.passwordFlag().isValid());
    if (Breakage(breakage) == Breakage::BackUpIsAFile)
        QCOMPARE(fileBytes(app.path(QStringLiteral("Back Up"))), backUpFile);
    if (backupCopied)
        QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
    else
        QVERIFY(!QFileInfo::exists(app.backupCopyPath()));
}

void TestStartup::testPasswordEntryAndPrompt_data() {
    QTest::addColumn<Database>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("foreignFile");
    QTest::addColumn<QVariant>("entryBefore");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<StartResult>("result");
    QTest::addColumn<bool>("prompted");
    QTest::addColumn<QVariant>("entryAfter");
    QTest::addColumn<QString>("dbPas");

    // An invalid QVariant as entryBefore means no entry is written; QVariant(QString()) writes an
    // empty one.
    const QVariant absent;
    const QString secret = QStringLiteral("secret");
    // Turns UTF-8 literals into a QStringList, so the rows stay short.
    const auto steps = [](std::initializer_list<const char*> list) {
        QStringList result;
        for (const char* s : list)
            result.append(QString::fromUtf8(s));
        return result;
    };
    QTest::newRow("plain, no entry: no prompt")
        << Database::Plain << secret << false << absent << QStringList() << 0
        << StartResult::Running << false << absent << QString();
    QTest::newRow("encrypted, no entry: the probe writes 1 and the prompt asks")
        << Database::Encrypted << secret << false << absent << steps({"ok:secret"}) << 0
        << StartResult::Running << true << QVariant(QStringLiteral("1")) << secret;
    QTest::newRow("entry 1, no password any more: empty box accepted")
        << Database::Plain << secret << false << QVariant(QStringLiteral("1")) << steps({"ok:"})
        << 0 << StartResult::Running << true << QVariant(QStringLiteral("1")) << QString();
    QTest::newRow("wrong password refused, right one accepted")
        << Database::Encrypted << secret << false << QVariant(QStringLiteral("1"))
        << steps({"ok:wrong", "ok:Secret", "ok:secret"}) << 2 << StartResult::Running << true
        << QVariant(QStringLiteral("1")) << secret;
    QTest::newRow("Shift+Enter in the box acts as OK")
        << Database::Encrypted << secret << false << QVariant(QStringLiteral("1"))
        << steps({"enter:wrong", "enter:secret"}) << 1 << StartResult::Running << true
        << QVariant(QStringLiteral("1")) << secret;
    QTest::newRow("password with ; and blanks taken as typed")
        << Database::Encrypted << QStringLiteral(" a;pwd=b ") << false << absent
        << steps({"ok:a;pwd=b", "ok: a;pwd=b "}) << 1 << StartResult::Running << true
        << QVariant(QStringLiteral("1")) << QStringLiteral(" a;pwd=b ");
    QTest::newRow("entry error: the prompt asks, cancel ends")
        << Database::Plain << secret << false << QVariant(QStringLiteral("error"))
        << steps({"cancel"}) << 0 << StartResult::Ended << true << QVariant(QStringLiteral("error"))
        << QString();
    QTest::newRow("entry 0: the prompt asks")
        << Database::Plain << secret << false << QVariant(QStringLiteral("0")) << steps({"cancel"})
        << 0 << StartResult::Ended << true << QVariant(QStringLiteral("0")) << QString();
    QTest::newRow("empty entry: the prompt asks")
        << Database::Plain << secret << false << QVariant(QString()) << steps({"cancel"}) << 0
        << StartResult::Ended << true << QVariant(QString()) << QString();
    // The text of the last refused attempt stays in DB_PAS after cancel; here that is "wrong".
    QTest::newRow("cancel after a refusal keeps the refused text")
        << Database::Encrypted << secret << false << QVariant(QStringLiteral("1"))
        << steps({"ok:wrong", "cancel"}) << 1 << StartResult::Ended << true
        << QVariant(QStringLiteral("1")) << QStringLiteral("wrong");
    // The file holds only repeated text. Both "ok:" and "ok:secret" are refused, which makes two
    // refusals, and cancel then ends start-up with DB_PAS left at the last typed password.
    QTest::newRow("foreign file: the probe writes 1 and no password opens it")
        << Database::None << secret << true << absent << steps({"ok:", "ok:secret", "cancel"}) << 2
        << StartResult::Ended << true << QVariant(QStringLiteral("1")) << QStringLiteral("secret");
}

void TestStartup::testPasswordEntryAndPrompt() {
    QFETCH(Database, database);
    QFETCH(QString, password);
    QFETCH(bool, foreignFile);
    QFETCH(QVariant, entryBefore);
    QFETCH(QStringList, steps);
    QFETCH(int, refusals);
    QFETCH(StartResult, result);
    QFETCH(bool, prompted);
    QFETCH(QVariant, entryAfter);
    QFETCH(QString, dbPas);

    // Builds the directory with the row's kind of database; a foreign file then replaces the
    // database with 200 lines of text.
    AppDirFixture app(database, password);
    if (foreignFile)
        writeFile(app.databasePath(),
                  QByteArray("これはスケジュール帳ではありません。\n").repeated(200));
    // Only a valid entryBefore writes an entry, which is the difference between the "no entry"
    // rows and the "empty entry" row.
    if (entryBefore.isValid())
        app.setPasswordFlag(entryBefore.toString());
    MessageBoxScript boxes;
    // One refusal box is queued per expected wrong password, in the order they are typed.
    for (int i = 0; i < refusals; ++i)
        boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
    PromptUser user(steps);

    QCOMPARE(Main(app.executablePath()), result);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(user.sawPrompt(), prompted);
    if (prompted) {
        QCOMPARE(user.caption(), QStringLiteral("パスワード入力"));
        QCOMPARE(user.windowsBeside(), 0);
    }
    QCOMPARE(app.passwordFlag(), entryAfter);
    QCOMPARE(DB_PAS, dbPas);
    // The expected PAS_RESULT follows from the row: 0 when no prompt appeared, 55 when the prompt
    // let start-up run on, and 13 when it ended start-up.
    QCOMPARE(PAS_RESULT, !prompted ? 0 : result == StartResult::Running ? 55 : 13);
    // The backup copy of this start is kept once the password has opened it; a start that
    // ends at the prompt keeps none, and nothing is left of the unchecked copy.
    if (result == StartResult::Running)
        QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
    else
        QVERIFY(QDir(app.path(QStringLiteral("Back Up"))).isEmpty());
    // When start-up runs, the main window is the only one left, so the prompt has closed.
    if (result == StartResult::Running) {
        QVERIFY(shownMainWindow());
        QCOMPARE(visibleWindows().size(), 1);
    } else {
        QVERIFY(visibleWindows().isEmpty());
    }
}

void TestStartup::testBackupCopyHoldsNoUncommittedChange_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain database") << QString();
    QTest::newRow("encrypted database") << QStringLiteral("secret");
}

// The fixture leaves the database as if the program had crashed in the middle of a save, and
// returns the bytes of its last committed state.
void TestStartup::testBackupCopyHoldsNoUncommittedChange() {
    QFETCH(QString, password);
    AppDirFixture app(Database::None);
    QTemporaryDir work;
    const QByteArray committed =
        fixtures::crashInTheMiddleOfASave(work.path(), app.databasePath(), password);
    const QString journal = app.databasePath() + QStringLiteral("-journal");
    // Preconditions: a non-empty journal sits beside a database that differs from its committed
    // state, so start-up must roll the unfinished save back before copying.
    QVERIFY(QFileInfo(journal).size() > 0);
    QVERIFY(fileBytes(app.databasePath()) != committed);
    MessageBoxScript boxes;
    PromptUser user({QStringLiteral("ok:") + password});

    QCOMPARE(Main(app.executablePath()), StartResult::Running);

    // The journal is gone once start-up has rolled back the unfinished save.
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
    // An encrypted page is written with a fresh IV each time, so only a plain file comes back
    // byte for byte; either way the copy holds the committed record alone.
    if (password.isEmpty())
        QCOMPARE(fileBytes(app.backupCopyPath()), committed);
    // The sizes match for both kinds of file, even where an encrypted file's bytes differ.
    QCOMPARE(QFileInfo(app.backupCopyPath()).size(), committed.size());
    QCOMPARE(integrityCheck(app.backupCopyPath(), password), QStringLiteral("ok"));
    QCOMPARE(fixtures::storedIds(app.backupCopyPath(), password), QVector<qint64>{1});
}

// Both leftover names carry the temporary pattern and are removed. KDATA.mdb.txt starts with the
// same prefix but must stay, so removal cannot rest on the prefix alone.
void TestStartup::testLeftoversOfAPasswordChangeAreRemoved() {
    AppDirFixture app;
    const QStringList leftovers{QStringLiteral("KDATA.mdb.newkey-1f2e3d.tmp"),
                                QStringLiteral("KDATA.mdb.newkey-1f2e3d.tmp-journal")};
    for (const QString& name : leftovers)
        writeFile(app.path(name), "half a database");
    writeFile(app.path(QStringLiteral("KDATA.mdb.txt")), "the user's own file");
    MessageBoxScript boxes;

    QCOMPARE(Main(app.executablePath()), StartResult::Running);

    for (const QString& name : leftovers)
        QVERIFY2(!QFileInfo::exists(app.path(name)), qPrintable(name));
    QVERIFY(QFileInfo::exists(app.path(QStringLiteral("KDATA.mdb.txt"))));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
