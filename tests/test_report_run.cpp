// "印刷": REPORT_RUN starts the report program of the application directory with the current
// password (never on its command line), or says that it is missing; and the real report
// program opens the database beside it with the password handed over that way.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "StoreFixtures.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/ReportHandover.h"
#include "ui/WindowRegistry.h"
#include "windows/main/REPORT_RUN.h"
#include "windows/main/S_MAIN.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <csignal>

using Database = AppDirFixture::Database;
Q_DECLARE_METATYPE(AppDirFixture::Database)

namespace {

const QString lineBreak = QStringLiteral("\r\n");

QString missingText(const QString& appPath) {
    return QStringLiteral("こるねデータベースレポートが") + lineBreak + QStringLiteral("『") +
           appPath + QStringLiteral("』") + lineBreak +
           QStringLiteral("ディレクトリにインストールされていません。") + lineBreak +
           QStringLiteral("詳しくは、ヘルプを参照して下さい。");
}

// A stand-in report program: writes what it received (its arguments, the handed password,
// its working directory) into received.txt beside itself and ends.
void installRecordingStandIn(const AppDirFixture& dir) {
    const QString script =
        QStringLiteral("#!/bin/sh\n"
                       "out=\"$(dirname \"$0\")/received.txt\"\n"
                       "{\n"
                       "  printf 'arguments=%s\\n' \"$#\"\n"
                       "  for a in \"$@\"; do printf 'argument=%s\\n' \"$a\"; done\n"
                       "  if [ \"${VAR+set}\" = set ]; then printf 'password=%s\\n' \"$VAR\";\n"
                       "  else echo 'password absent'; fi\n"
                       "  printf 'directory=%s\\n' \"$(pwd)\"\n"
                       "} > \"$out.part\" && mv \"$out.part\" \"$out\"\n")
            .replace(QStringLiteral("VAR"), common::REPORT_PASSWORD_VARIABLE);
    QFile file(dir.path(common::REPORT_PROGRAM_NAME));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The built report program, copied into the application directory.
void installReportProgram(const AppDirFixture& dir) {
    QVERIFY(
        QFile::copy(QStringLiteral(REPORT_PROGRAM_PATH), dir.path(common::REPORT_PROGRAM_NAME)));
}

S_MAIN* startProgram(const AppDirFixture& dir) {
    if (Main(dir.executablePath()) != StartResult::Running)
        return nullptr;
    return ui::loadedWindow<S_MAIN>();
}

// The processes whose executable is `path` (Linux /proc).
QList<qint64> processesRunning(const QString& path) {
    QList<qint64> pids;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid &&
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == canonical)
            pids.append(pid);
    }
    return pids;
}

// Ends, when it goes out of scope, every process still running `path`: a report program
// started by a test never outlives it, whatever the test found.
class ProgramReaper {
public:
    explicit ProgramReaper(QString path) : path_(std::move(path)) {}
    ~ProgramReaper() {
        for (qint64 pid : processesRunning(path_))
            ::kill(pid_t(pid), SIGTERM);
    }
    ProgramReaper(const ProgramReaper&) = delete;
    ProgramReaper& operator=(const ProgramReaper&) = delete;

private:
    QString path_;
};

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReportRun : public QObject {
    Q_OBJECT

private slots:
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
        boxes.expect(missingText(dir.dir()), QMessageBox::Warning, QStringLiteral("エラー"));
        QTest::mouseClick(main->Command4, Qt::LeftButton);
        QVERIFY(boxes.verifyAllShown());
    }

    void testPasswordTravelsBesideTheCommandLine_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty password") << QString();
        QTest::newRow("password") << QStringLiteral("secret");
        QTest::newRow("blanks, quote, semicolon, Japanese") << QStringLiteral(" パス ワード;'\"x ");
    }
    void testPasswordTravelsBesideTheCommandLine() {
        QFETCH(QString, password);
        AppDirFixture dir(Database::None);
        MessageBoxScript boxes;
        installRecordingStandIn(dir);
        APP_PATH = dir.dir();
        DB_PAS = password;

        REPORT_RUN();

        const QString received = dir.path(QStringLiteral("received.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(received), 20000);
        const QStringList lines = QString::fromUtf8(fileBytes(received)).split('\n');
        QCOMPARE(lines.value(0), QStringLiteral("arguments=0"));
        QCOMPARE(lines.value(1), QStringLiteral("password=") + password);
        QCOMPARE(lines.value(2), QStringLiteral("directory=") + dir.dir());
    }

    void testReportProgramOpensTheDatabaseWithTheHandedPassword_data() {
        QTest::addColumn<Database>("database");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain, no password") << Database::Plain << QString() << true;
        QTest::newRow("encrypted, its password") << Database::Encrypted << "秘密 pw" << true;
        QTest::newRow("encrypted, a wrong password") << Database::Encrypted << "違う" << false;
        QTest::newRow("encrypted, none") << Database::Encrypted << QString() << false;
        QTest::newRow("no database") << Database::None << QString() << false;
    }
    void testReportProgramOpensTheDatabaseWithTheHandedPassword() {
        QFETCH(Database, database);
        QFETCH(QString, handed);
        QFETCH(bool, opens);
        AppDirFixture dir(database, QStringLiteral("秘密 pw"));
        if (database != Database::None)
            fixtures::insertRecords(
                dir.databasePath(), dir.password(),
                {{QDate(2026, 3, 2), "会議", "", "", ""}, {QDate(2026, 3, 1), "出張", "", "", ""}});
        installReportProgram(dir);

        QProcess report;
        report.setProcessEnvironment(common::reportEnvironment(handed));
        report.start(dir.path(common::REPORT_PROGRAM_NAME), {QStringLiteral("--check")});
        QVERIFY(report.waitForFinished(30000));
        const QString out = QString::fromUtf8(report.readAllStandardOutput());
        const QString err = QString::fromUtf8(report.readAllStandardError());
        if (opens) {
            QCOMPARE(report.exitCode(), 0);
            QCOMPARE(out, QStringLiteral("database: ") + dir.databasePath() +
                              QStringLiteral("\nentries: 2\n2026-03-01\t出張\n2026-03-02\t会議\n"));
        } else {
            QCOMPARE(report.exitCode(), 1);
            QVERIFY(out.isEmpty());
            QVERIFY2(err.contains(dir.databasePath()), qPrintable(err));
        }
    }

    void testStartedReportProgramWipesThePassword() {
        if (!QFileInfo(QStringLiteral("/proc/self/environ")).exists())
            QSKIP("needs /proc to look at another process");
        const QString password = QStringLiteral("秘密のパスワード");
        AppDirFixture dir(Database::Encrypted, password);
        MessageBoxScript boxes;
        installReportProgram(dir);
        // The main window of a program started with that password.
        APP_PATH = dir.dir();
        DB_PAS = password;
        S_MAIN* main = ui::showWindowNormal<S_MAIN>();

        const QString program = dir.path(common::REPORT_PROGRAM_NAME);
        ProgramReaper reaper(program);
        QTest::mouseClick(main->Command4, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(processesRunning(program).size() == 1, 20000);
        const qint64 pid = processesRunning(program).first();

        // Once the program runs, neither its command line nor its environment shows the
        // password to anyone who looks.
        const QByteArray secret = password.toUtf8();
        QTRY_VERIFY_WITH_TIMEOUT(!procFile(pid, "environ").contains(secret), 20000);
        QVERIFY(!procFile(pid, "cmdline").contains(secret));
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
