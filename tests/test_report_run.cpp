// "印刷": REPORT_RUN starts the report program of the application directory with the current
// password (never on its command line), or says that it is missing; and the real report
// program opens the database beside it with the password handed over that way.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "Processes.h"
#include "StoreFixtures.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/ReportHandover.h"
#include "store/BookKey.h"
#include "store/Database.h"
#include "store/ScheduleTable.h"
#include "ui/WindowRegistry.h"
#include "windows/main/REPORT_RUN.h"
#include "windows/main/S_MAIN.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using Database = AppDirFixture::Database;
using fixtures::processesRunning;
using fixtures::procFile;
using fixtures::ProgramReaper;
// Registers AppDirFixture::Database with Qt's type system so that QTest::addColumn<Database> and
// QFETCH can carry it through the data table of
// testReportProgramOpensTheDatabaseWithTheHandedPassword.
Q_DECLARE_METATYPE(AppDirFixture::Database)

namespace {

// The expected warning joins its lines with CR LF, so it matches the shown text only if REPORT_RUN
// breaks the lines the same way.
const QString lineBreak = QStringLiteral("\r\n");

// Builds the whole expected warning in four lines, with the folder in 『』 on the second line.
// Callers pass the folder that PROGRAM_PATH names, such as dir.dir() or data.path(), because that
// is the folder searched for the program; APP_PATH plays no part here.
QString missingText(const QString& appPath) {
    return QStringLiteral("こるねデータベースレポートが") + lineBreak + QStringLiteral("『") +
           appPath + QStringLiteral("』") + lineBreak +
           QStringLiteral("ディレクトリにインストールされていません。") + lineBreak +
           QStringLiteral("詳しくは、ヘルプを参照して下さい。");
}

// A stand-in report program: writes what it received (its arguments, the handed password,
// its working directory, the handed folder of the schedule book) into received.txt beside
// itself and ends.
void installRecordingStandIn(const AppDirFixture& dir) {
    // The script writes received.txt.part and then renames it, so the wait on received.txt only
    // ends when every line is there. "${VAR+set}" tells an unset variable ("password absent")
    // apart from one that is set but empty. Lines come out in a fixed order: arguments first, then
    // the password, the directory and the folder. The tests read them as indices 0, 1, 2 and 3,
    // except that each extra argument adds its own line after the first. The words VAR and DATADIR
    // in the text become the names from common.
    const QString script =
        QStringLiteral("#!/bin/sh\n"
                       "out=\"$(dirname \"$0\")/received.txt\"\n"
                       "{\n"
                       "  printf 'arguments=%s\\n' \"$#\"\n"
                       "  for a in \"$@\"; do printf 'argument=%s\\n' \"$a\"; done\n"
                       "  if [ \"${VAR+set}\" = set ]; then printf 'password=%s\\n' \"$VAR\";\n"
                       "  else echo 'password absent'; fi\n"
                       "  printf 'directory=%s\\n' \"$(pwd)\"\n"
                       "  printf 'folder=%s\\n' \"$DATADIR\"\n"
                       "} > \"$out.part\" && mv \"$out.part\" \"$out\"\n")
            .replace(QStringLiteral("VAR"), common::REPORT_KEY_VARIABLE)
            .replace(QStringLiteral("DATADIR"), common::REPORT_DATA_FOLDER_VARIABLE);
    // The file is written under REPORT_PROGRAM_NAME in the application directory, which is the
    // name REPORT_RUN looks for.
    QFile file(dir.path(common::REPORT_PROGRAM_NAME));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    // Without the owner's execute bit the program could not be started, and no received.txt would
    // ever appear.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// What the program hands the report program for the book at `path` under `password`: the key
// over the file's salt; over a salt of its own for a file without one, so that it fits none.
QString handedKeyOf(const QString& path, const QString& password) {
    // With no password nothing is handed, so the recorded line is "password=" with an empty value
    // and the key length is 0.
    if (password.isEmpty())
        return {};
    // A plain database has no salt. The fresh salt then gives a key that opens nothing, and the
    // "plain, a password" row relies on this to expect the wrong-password message.
    QByteArray salt = store::keys::saltOfFile(path);
    if (salt.isEmpty())
        salt = store::keys::newSalt();
    return QString::fromLatin1(store::keys::keyOf(salt, password)->hex());
}

// The built report program, copied into the application directory.
void installReportProgram(const AppDirFixture& dir) {
    // QFile::copy does not overwrite an existing file. Each test makes a new AppDirFixture, so the
    // target is free.
    QVERIFY(
        QFile::copy(QStringLiteral(REPORT_PROGRAM_PATH), dir.path(common::REPORT_PROGRAM_NAME)));
}

// Starts the application through Main on the fixture's executable path. It returns nullptr unless
// the start reached StartResult::Running, so callers QVERIFY the pointer before clicking anything.
S_MAIN* startProgram(const AppDirFixture& dir) {
    if (Main(dir.executablePath()) != StartResult::Running)
        return nullptr;
    return ui::loadedWindow<S_MAIN>();
}

} // namespace

// REPORT_RUN takes no arguments. The slots that call it directly therefore set the globals
// PROGRAM_PATH, APP_PATH, DB_NAME and DB_PAS first, and those values decide where the program is
// looked for, where it starts and what key it gets.
class TestReportRun : public QObject {
    Q_OBJECT

private slots:
    // The program can be missing in two ways: no file at all, or a folder bearing the program's
    // name. Both rows expect the same warning.
    void testMissingProgramIsReported_data() {
        QTest::addColumn<bool>("folderOfThatName");
        QTest::newRow("no file") << false;
        QTest::newRow("a folder named RUVEVADE.exe") << true;
    }
    void testMissingProgramIsReported() {
        QFETCH(bool, folderOfThatName);
        AppDirFixture dir;
        MessageBoxScript boxes;
        if (folderOfThatName)
            QVERIFY(QDir().mkdir(dir.path(common::REPORT_PROGRAM_NAME)));
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        // The expected box is registered before the click that brings it up, and verifyAllShown
        // later checks that it did appear.
        boxes.expect(missingText(dir.dir()), QMessageBox::Warning, QStringLiteral("エラー"));
        // The click on Command4 goes through the running main window, not a direct REPORT_RUN
        // call.
        QTest::mouseClick(main->Command4, Qt::LeftButton);
        QVERIFY(boxes.verifyAllShown());
    }

    // The third row holds blanks, quotes, a semicolon and Japanese, characters that a command line
    // or shell could split or reinterpret. The key has to arrive intact all the same.
    void testPasswordTravelsBesideTheCommandLine_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty password") << QString();
        QTest::newRow("password") << QStringLiteral("secret");
        QTest::newRow("blanks, quote, semicolon, Japanese") << QStringLiteral(" パス ワード;'\"x ");
    }
    void testPasswordTravelsBesideTheCommandLine() {
        QFETCH(QString, password);
        // An empty password gets a plain book and any other an encrypted one, so the expected key
        // is computed over the real file's salt.
        AppDirFixture dir(password.isEmpty() ? Database::Plain : Database::Encrypted, password);
        MessageBoxScript boxes;
        installRecordingStandIn(dir);
        PROGRAM_PATH = dir.dir();
        APP_PATH = dir.dir();
        DB_NAME = dir.databasePath();
        DB_PAS = password;

        REPORT_RUN();

        const QString received = dir.path(QStringLiteral("received.txt"));
        // The program runs on its own, so the test polls for up to 20 seconds. The rename in the
        // script means the file only exists once it is complete.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(received), 20000);
        const QStringList lines = QString::fromUtf8(fileBytes(received)).split('\n');
        // "arguments=0" shows that nothing at all travels on the command line.
        QCOMPARE(lines.value(0), QStringLiteral("arguments=0"));
        // The key of the book travels, never the password.
        const QString key = handedKeyOf(dir.databasePath(), password);
        // The key, not the password, goes to the program. For "secret" the recorded value is the
        // 96-character hex key, not the word itself.
        QCOMPARE(lines.value(1), QStringLiteral("password=") + key);
        QCOMPARE(key.size(), password.isEmpty() ? 0 : 96);
        // Here APP_PATH equals PROGRAM_PATH, so this check cannot tell the two apart; the next
        // test separates them.
        QCOMPARE(lines.value(2), QStringLiteral("directory=") + dir.dir());
    }

    // An installed program: the report program lies beside the executable, the schedule book
    // in another folder, which the report program receives and starts in.
    void testReportProgramBesideTheExecutableReceivesTheApplicationDirectory() {
        // No book is needed, because only the recording script runs.
        AppDirFixture dir(Database::None);
        QTemporaryDir data;
        MessageBoxScript boxes;
        installRecordingStandIn(dir);
        PROGRAM_PATH = dir.dir();
        // The program lies in dir, while APP_PATH names a separate empty folder. The working
        // directory and the handed folder must both follow APP_PATH.
        APP_PATH = data.path();

        REPORT_RUN();

        const QString received = dir.path(QStringLiteral("received.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(received), 20000);
        const QStringList lines = QString::fromUtf8(fileBytes(received)).split('\n');
        QCOMPARE(lines.value(2), QStringLiteral("directory=") + data.path());
        QCOMPARE(lines.value(3), QStringLiteral("folder=") + data.path());
    }

    // This reverses the last test: the program exists in dir, but PROGRAM_PATH names an empty
    // folder. The warning must name that empty folder, which shows the lookup uses PROGRAM_PATH
    // and not APP_PATH.
    void testMissingProgramIsLookedForBesideTheExecutable() {
        AppDirFixture dir(Database::None);
        QTemporaryDir data;
        installRecordingStandIn(dir);
        MessageBoxScript boxes;
        PROGRAM_PATH = data.path();
        APP_PATH = dir.dir();
        boxes.expect(missingText(data.path()), QMessageBox::Warning, QStringLiteral("エラー"));
        REPORT_RUN();
        QVERIFY(boxes.verifyAllShown());
    }

    void testReportProgramReadsTheBookOfTheHandedFolder_data() {
        QTest::addColumn<bool>("folderHanded");
        QTest::newRow("folder handed") << true;
        QTest::newRow("started alone: the book beside itself") << false;
    }
    // Two books with different entries reveal which one the program opened. The handed folder
    // wins, and without it the book beside the program is used.
    void testReportProgramReadsTheBookOfTheHandedFolder() {
        QFETCH(bool, folderHanded);
        // One book beside the report program, another in the folder handed over.
        AppDirFixture dir(Database::Plain);
        fixtures::insertRecords(dir.databasePath(), {},
                                {{QDate(2026, 3, 1), "隣の手帳", "", "", ""}});
        QTemporaryDir data;
        const QString handedBook = data.filePath(QStringLiteral("KDATA.mdb"));
        fixtures::createDatabase(handedBook);
        fixtures::insertRecords(handedBook, {}, {{QDate(2026, 3, 2), "渡した手帳", "", "", ""}});
        installReportProgram(dir);

        QProcess report;
        // No key is handed because both books are plain. The second argument of reportEnvironment
        // names the folder of the book.
        report.setProcessEnvironment(folderHanded ? common::reportEnvironment({}, data.path())
                                                  : common::reportEnvironment({}));
        // With --check the program prints the path of the book it opened, the entry count and one
        // line of date and title per entry, and then it exits.
        report.start(dir.path(common::REPORT_PROGRAM_NAME), {QStringLiteral("--check")});
        QVERIFY(report.waitForFinished(30000));
        QCOMPARE(report.exitCode(), 0);
        const QString expected = folderHanded
                                     ? QStringLiteral("database: ") + handedBook +
                                           QStringLiteral("\nentries: 1\n2026-03-02\t渡した手帳\n")
                                     : QStringLiteral("database: ") + dir.databasePath() +
                                           QStringLiteral("\nentries: 1\n2026-03-01\t隣の手帳\n");
        QCOMPARE(QString::fromUtf8(report.readAllStandardOutput()), expected);
    }

    void testReportProgramOpensTheDatabaseWithTheHandedPassword_data() {
        QTest::addColumn<Database>("database");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message"); // the start of what the program says
        const QString wrongPassword = QStringLiteral("パスワードが違うため、");
        // A plain book with no key opens, and so does an encrypted book with its own password. A
        // wrong key, a missing key, or a key for a plain book all give the wrong-password message.
        // A missing book gives a message that starts with 『, the quoted path.
        QTest::newRow("plain, no password") << Database::Plain << QString() << true << "";
        QTest::newRow("encrypted, its password") << Database::Encrypted << "秘密 pw" << true << "";
        QTest::newRow("encrypted, a wrong password")
            << Database::Encrypted << "違う" << false << wrongPassword;
        QTest::newRow("encrypted, none")
            << Database::Encrypted << QString() << false << wrongPassword;
        QTest::newRow("plain, a password")
            << Database::Plain << "秘密 pw" << false << wrongPassword;
        QTest::newRow("no database") << Database::None << QString() << false << "『";
    }
    void testReportProgramOpensTheDatabaseWithTheHandedPassword() {
        QFETCH(Database, database);
        QFETCH(QString, handed);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        // The fixture is always given "秘密 pw", which is the key that the row "encrypted, its
        // password" hands.
        AppDirFixture dir(database, QStringLiteral("秘密 pw"));
        if (database != Database::None)
            fixtures::insertRecords(
                dir.databasePath(), dir.password(),
                {{QDate(2026, 3, 2), "会議", "", "", ""}, {QDate(2026, 3, 1), "出張", "", "", ""}});
        installReportProgram(dir);

        QProcess report;
        // For the rows with no handed password the key is empty, so reportEnvironment hands an
        // empty key.
        report.setProcessEnvironment(
            common::reportEnvironment(handedKeyOf(dir.databasePath(), handed)));
        report.start(dir.path(common::REPORT_PROGRAM_NAME), {QStringLiteral("--check")});
        QVERIFY(report.waitForFinished(30000));
        const QString out = QString::fromUtf8(report.readAllStandardOutput());
        const QString err = QString::fromUtf8(report.readAllStandardError());
        if (opens) {
            QCOMPARE(report.exitCode(), 0);
            QCOMPARE(out, QStringLiteral("database: ") + dir.databasePath() +
                              QStringLiteral("\nentries: 2\n2026-03-01\t出張\n2026-03-02\t会議\n"));
        } else {
            // A failure must exit with code 1, print nothing on standard output, and start
            // standard error with the row's message.
            QCOMPARE(report.exitCode(), 1);
            QVERIFY(out.isEmpty());
            QVERIFY2(err.startsWith(message), qPrintable(err));
        }
    }

    // Why the schedule book cannot be read, told apart: in use by the password change, the
    // wrong password, no schedule book. Each message is whole sentences ending in "。", and
    // its lines break only where a phrase ends.
    void testReportProgramSaysWhyItCannotRead_data() {
        // Each situation spoils one thing about an encrypted book, which otherwise has the right
        // key handed.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::newRow("password change holds the file")
            << "in use"
            << "スケジュール帳はパスワードの変更に使われているため、\nいまは読み込めません。\n"
               "パスワード設定画面を閉じてから、\nもう一度お試しください。";
        QTest::newRow("wrong password")
            << "wrong password"
            << "パスワードが違うため、\nスケジュール帳を読み込めません。\n"
               "ミルテ手帳を起動し直してから、\nもう一度「印刷」を押してください。";
        QTest::newRow("a database without the schedule table")
            << "other database"
            << "は、\nミルテ手帳のスケジュール帳ではありません。";
        QTest::newRow("a text file") << "text file"
                                     << "は、\nミルテ手帳のスケジュール帳ではありません。";
    }
    void testReportProgramSaysWhyItCannotRead() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        AppDirFixture dir(Database::Encrypted, QStringLiteral("秘密 pw"));
        installReportProgram(dir);
        QString handed = handedKeyOf(dir.databasePath(), QStringLiteral("秘密 pw"));
        std::unique_ptr<store::Database> holder;
        if (situation == QStringLiteral("in use")) {
            // The holder keeps the book open exclusively until the test ends, so the report
            // program's open fails with the "in use" message.
            holder = store::Database::open(dir.databasePath(), QStringLiteral("秘密 pw"),
                                           {.exclusive = true});
        } else if (situation == QStringLiteral("wrong password")) {
            // A key derived from another password over the file's real salt gives the
            // wrong-password case rather than the not-a-book case.
            handed = handedKeyOf(dir.databasePath(), QStringLiteral("違う"));
        } else {
            // In the last two situations the book is replaced and no key is handed, so only the
            // file's content can cause the failure.
            QFile::remove(dir.databasePath());
            handed.clear();
            if (situation == QStringLiteral("other database")) {
                store::schedule::createEmptyDatabase(dir.databasePath());
                // The temporary Database is dropped at the end of this statement, so the file is
                // closed again before the report program opens it.
                store::Database::open(dir.databasePath(), {})
                    ->exec(QStringLiteral("DROP TABLE スケジュール帳"));
            } else {
                QFile text(dir.databasePath());
                QVERIFY(text.open(QIODevice::WriteOnly));
                // The file is written and then closed when text goes out of scope at the end of
                // this block.
                text.write("予定ではありません\n");
            }
        }

        QProcess report;
        report.setProcessEnvironment(common::reportEnvironment(handed));
        report.start(dir.path(common::REPORT_PROGRAM_NAME), {QStringLiteral("--check")});
        QVERIFY(report.waitForFinished(30000));
        QCOMPARE(report.exitCode(), 1);
        const QString said = QString::fromUtf8(report.readAllStandardError()).trimmed();
        // The first two messages are compared whole. The last two start with the book's path, so
        // only their ends are matched.
        QVERIFY2(said.endsWith(message) || said.startsWith(message), qPrintable(said));
        QVERIFY2(said.endsWith(QStringLiteral("。")), qPrintable(said));
    }

    // Reading another process's environment, command line, working directory and descriptors needs
    // /proc, and without it the test is skipped.
    void testStartedReportProgramWipesThePassword() {
        if (!QFileInfo(QStringLiteral("/proc/self/environ")).exists())
            QSKIP("needs /proc to look at another process");
        const QString password = QStringLiteral("秘密のパスワード");
        AppDirFixture dir(Database::Encrypted, password);
        MessageBoxScript boxes;
        installReportProgram(dir);
        // The main window of a program started with that password.
        PROGRAM_PATH = dir.dir();
        APP_PATH = dir.dir();
        DB_NAME = dir.databasePath();
        DB_PAS = password;
        // The window is shown directly instead of through Main, because the globals above already
        // describe the started program.
        S_MAIN* main = ui::showWindowNormal<S_MAIN>();

        const QString program = dir.path(common::REPORT_PROGRAM_NAME);
        ProgramReaper reaper(program);
        QTest::mouseClick(main->Command4, Qt::LeftButton);
        // Exactly one instance must be running before its /proc entries are read.
        QTRY_VERIFY_WITH_TIMEOUT(processesRunning(program).size() == 1, 20000);
        const qint64 pid = processesRunning(program).first();

        // Once the program runs, neither its command line nor its environment shows the
        // password to anyone who looks.
        const QByteArray secret = password.toUtf8();
        const QByteArray key = handedKeyOf(dir.databasePath(), password).toLatin1();
        // The key may still be in the environment just after the start, so the test waits up to 20
        // seconds for it to disappear.
        QTRY_VERIFY_WITH_TIMEOUT(!procFile(pid, "environ").contains(key), 20000);
        QVERIFY(!procFile(pid, "environ").contains(secret));
        QVERIFY(!procFile(pid, "cmdline").contains(secret));
        QVERIFY(!procFile(pid, "cmdline").contains(key));
        // The command line is just the program path and one NUL byte: no arguments at all.
        QCOMPARE(procFile(pid, "cmdline"), QFile::encodeName(program) + '\0');
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(),
                 QFileInfo(dir.dir()).canonicalFilePath());
        // It holds none of this program's standard streams.
        for (int fd : {0, 1, 2})
            QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget(),
                     QStringLiteral("/dev/null"));
    }
};

QTEST_MAIN(TestReportRun)
#include "test_report_run.moc"
