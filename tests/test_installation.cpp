// The installed program: `cmake --install` into a temporary prefix that is then made read-only,
// and the program started from there with a fresh home folder, once as the real process and
// once in this process, driven as a user would. Its schedule book, backup copy and display
// settings go to the user's own data folder and nothing is written under the prefix, also when
// whoever runs it may write there (root); a portable copy keeps them beside itself; both find
// the report program and the help file.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "Processes.h"
#include "StoreFixtures.h"
#include "Typing.h"
#include "WindowHelpers.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/ReportHandover.h"
#include "ui/ActivationTracker.h"
#include "ui/HelpKey.h"
#include "ui/HelpViewer.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/S_MAIN.h"

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>
#include <csignal>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every file and folder under `root` with its size, time and permissions (those of its owner,
// group and others, which do not depend on who looks).
QStringList listing(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(file.filePath())
                       .arg(file.size())
                       .arg(file.lastModified().toMSecsSinceEpoch())
                       .arg(int(file.permissions() &
                                ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                  QFileDevice::ExeUser)));
    }
    entries.sort();
    return entries;
}

// Takes away (or gives back) everyone's write permission on everything under `root`.
void setWritable(const QString& root, bool writable) {
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                           QFileDevice::WriteGroup | QFileDevice::WriteOther;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (file.isSymLink())
            continue;
        const QFileDevice::Permissions permissions = file.permissions();
        QFile::setPermissions(path, writable ? permissions | QFileDevice::WriteOwner
                                             : permissions & ~write);
    }
}

// Root may write into a read-only folder; the test then works as the user "nobody", as a user
// of the installed program would. The saved user stays root, to come back for the clean-up.
class WorkingAsOrdinaryUser {
public:
    WorkingAsOrdinaryUser() {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        dropped_ = nobody && ::setgroups(0, nullptr) == 0 &&
                   ::setresgid(nobody->pw_gid, nobody->pw_gid, 0) == 0 &&
                   ::setresuid(nobody->pw_uid, nobody->pw_uid, 0) == 0;
        if (!dropped_)
            qFatal("cannot work as the user nobody");
    }
    ~WorkingAsOrdinaryUser() {
        if (dropped_ && (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0))
            qFatal("cannot come back to root");
    }
    WorkingAsOrdinaryUser(const WorkingAsOrdinaryUser&) = delete;
    WorkingAsOrdinaryUser& operator=(const WorkingAsOrdinaryUser&) = delete;

private:
    bool dropped_ = false;
};

// For one test, when `writable`, the prefix as root finds an installed program: writable to
// whoever runs it. The work goes back to the user who installed it (root, or else the prefix's
// owner), and the prefix is made writable for its owner; then both are as before.
class InstallingUserWithWritablePrefix {
public:
    InstallingUserWithWritablePrefix(std::optional<WorkingAsOrdinaryUser>& user,
                                     const QString& prefix, bool writable)
        : user_(user), prefix_(prefix), writable_(writable) {
        if (!writable_)
            return;
        user_.reset();
        setWritable(prefix_, true);
    }
    ~InstallingUserWithWritablePrefix() {
        if (!writable_)
            return;
        setWritable(prefix_, false);
        user_.emplace();
    }
    InstallingUserWithWritablePrefix(const InstallingUserWithWritablePrefix&) = delete;
    InstallingUserWithWritablePrefix& operator=(const InstallingUserWithWritablePrefix&) = delete;

private:
    std::optional<WorkingAsOrdinaryUser>& user_;
    QString prefix_;
    bool writable_;
};

// A fresh home folder: HOME points into a new temporary folder for one test.
class FreshHome : public AppDirFixture {
public:
    FreshHome() : AppDirFixture(Database::None) {
        qputenv("HOME", QFile::encodeName(dir()));
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
    }
};

// Runs a program and gives what it wrote on its standard output (its exit status aside: the
// package queries report files no package holds with a failure, and say the rest).
QString outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The package names of a dependency field: "libc6 (>= 2.34), a | b, c:any" gives libc6, a, b
// and c.
QStringList packageNames(const QString& field) {
    QStringList names;
    for (const QString& part : field.split(QRegularExpression(QStringLiteral("[,|]")))) {
        const QString name = part.section(QLatin1Char('('), 0, 0).section(QLatin1Char(':'), 0, 0);
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    }
    return names;
}

// Every installed package that `roots` need, directly or through the packages they need in
// turn, the roots included, and the essential packages, which every system has; a virtual
// package stands for the packages that provide it.
QSet<QString> dependencyClosure(const QStringList& roots) {
    QHash<QString, QStringList> needs;
    QHash<QString, QStringList> providers;
    QStringList essential;
    const QString installed = outputOf(
        QStringLiteral("dpkg-query"),
        {QStringLiteral("-W"),
         QStringLiteral("-f=${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\t${Essential}\n")});
    for (const QString& line : installed.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        needs[fields.value(0)] = packageNames(fields.value(1));
        for (const QString& provided : packageNames(fields.value(2)))
            providers[provided].append(fields.value(0));
        if (fields.value(3) == QStringLiteral("yes"))
            essential.append(fields.value(0));
    }
    QSet<QString> closure;
    QStringList pending = roots + essential;
    while (!pending.isEmpty()) {
        const QString name = pending.takeLast();
        if (closure.contains(name))
            continue;
        closure.insert(name);
        pending += needs.value(name);
        pending += providers.value(name);
    }
    return closure;
}

// A file's path as the merged /usr has it: /lib/x.so and /usr/lib/x.so are one file.
QString mergedPath(const QString& path) {
    for (const char* top : {"/lib/", "/lib64/", "/bin/", "/sbin/"})
        if (path.startsWith(QLatin1String(top)))
            return QStringLiteral("/usr") + path;
    return path;
}

// The package that holds each of `files`, by the merged path; files no package holds are left
// out.
QHash<QString, QString> owningPackages(const QStringList& files) {
    QStringList queried;
    for (const QString& file : files) {
        queried.append(file);
        if (file.startsWith(QLatin1String("/usr/")))
            queried.append(file.mid(4));
    }
    QHash<QString, QString> owners;
    const QString found = outputOf(QStringLiteral("dpkg-query"), QStringList{"-S"} + queried);
    for (const QString& line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QStringLiteral(": /"));
        if (colon < 0 || line.startsWith(QLatin1String("diversion")))
            continue;
        owners.insert(mergedPath(line.mid(colon + 2)), packageNames(line.left(colon)).value(0));
    }
    return owners;
}

// The files a running process has loaded: its libraries, plugins and mapped data files.
QStringList loadedFiles(qint64 pid) {
    QSet<QString> files;
    const QString maps = QString::fromUtf8(fixtures::procFile(pid, "maps"));
    for (const QString& line : maps.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype path = line.indexOf(QStringLiteral(" /"));
        if (path >= 0 && !line.endsWith(QLatin1String(" (deleted)")))
            files.insert(mergedPath(line.mid(path + 1)));
    }
    return files.values();
}

// The shared libraries a program is linked with, as dpkg-shlibdeps finds them.
QStringList linkedLibraries(const QString& program) {
    QStringList libraries;
    static const QRegularExpression path(QStringLiteral("(/\\S+) \\(0x"));
    for (const QRegularExpressionMatch& match :
         path.globalMatch(outputOf(QStringLiteral("ldd"), {program})))
        libraries.append(mergedPath(match.captured(1)));
    return libraries;
}

// The permission bits of a file or folder.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Whether a running process may write no core file: its "Max core file size" is 0, soft and hard.
bool coreFileLimitIsNone(qint64 pid) {
    for (const QByteArray& line : fixtures::procFile(pid, "limits").split('\n'))
        if (line.startsWith("Max core file size"))
            return line.simplified().split(' ').mid(4, 2) == QList<QByteArray>{"0", "0"};
    return false;
}

template <class W> W* activeWindow() {
    W* window = ui::loadedWindow<W>();
    return window && QTest::qWaitForWindowActive(window) ? window : nullptr;
}

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString prefix_;
    QStringList installedListing_;
    std::optional<WorkingAsOrdinaryUser> user_;

    QString programFolder() const { return prefix_ + QStringLiteral("/lib/mirte"); }

private slots:
    void initTestCase() {
        ui::ActivationTracker::install();
        ui::HelpKey::install([] { return HELP_FILE; });
        QVERIFY(root_.isValid());
        prefix_ = root_.filePath(QStringLiteral("prefix"));
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(CMAKE_COMMAND_PATH),
                      {QStringLiteral("--install"), QStringLiteral(BUILD_DIR),
                       QStringLiteral("--prefix"), prefix_});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        setWritable(prefix_, false);
        QFile::setPermissions(root_.path(), QFile::permissions(root_.path()) |
                                                QFileDevice::ExeOther | QFileDevice::ReadOther);
        installedListing_ = listing(prefix_);
        user_.emplace();
    }

    void cleanupTestCase() {
        user_.reset();
        setWritable(prefix_, true);
    }

    // What the menu entry starts: bin/mirte, a link to the program among its own files.
    void testMenuEntryFindsTheProgramAndItsIcon() {
        QCOMPARE(QFileInfo(prefix_ + QStringLiteral("/bin/mirte")).canonicalFilePath(),
                 QFileInfo(programFolder() + QStringLiteral("/mirte")).canonicalFilePath());
        QSettings entry(prefix_ + QStringLiteral("/share/applications/jp.mirte.techo.desktop"),
                        QSettings::IniFormat);
        entry.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("mirte"));
        const QString icon = entry.value(QStringLiteral("Icon")).toString();
        for (int size : {16, 32, 48, 256})
            QVERIFY2(QImage(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png")
                                .arg(prefix_)
                                .arg(size)
                                .arg(icon))
                             .size() == QSize(size, size),
                     qPrintable(QString::number(size)));
    }

    // The real program, started through bin/mirte: the first start creates the data folder
    // under the home folder with an empty schedule book and its backup copy, whether or not
    // whoever starts it may write under the prefix.
    void testFirstStartCreatesTheBookInTheHomeFolder_data() {
        QTest::addColumn<bool>("prefixWritable");
        QTest::newRow("read-only prefix") << false;
        QTest::newRow("prefix writable by whoever starts it") << true;
    }
    void testFirstStartCreatesTheBookInTheHomeFolder() {
        QFETCH(bool, prefixWritable);
        const InstallingUserWithWritablePrefix installingUser(user_, prefix_, prefixWritable);
        QCOMPARE(QFileInfo(programFolder()).isWritable(), prefixWritable);
        const QStringList installed = listing(prefix_);
        FreshHome home;
        const QString data = home.dir() + QStringLiteral("/.local/share/mirte");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        fixtures::ProgramReaper reaper(programFolder() + QStringLiteral("/mirte"));
        // The usual umask, which lets every account read what it creates.
        const mode_t umaskBefore = ::umask(022);
        program.setChildProcessModifier([] {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
        });
        program.start(prefix_ + QStringLiteral("/bin/mirte"), {});
        ::umask(umaskBefore);
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(data + QStringLiteral("/Back Up/KDATA.mdb")),
                                 30000);
        QCOMPARE(program.state(), QProcess::Running);
        // Started where crashes leave a core, the program leaves none: it would hold the
        // entries and the password.
        QVERIFY2(coreFileLimitIsNone(program.processId()),
                 fixtures::procFile(program.processId(), "limits").constData());
        program.terminate();
        QVERIFY(program.waitForFinished(10000));

        QVERIFY(fixtures::storedIds(data + QStringLiteral("/KDATA.mdb"), {}).isEmpty());
        // No other account reads the book or its copies.
        for (const QString& path : {data, data + QStringLiteral("/Back Up")})
            QCOMPARE(modeOf(path), 0700);
        for (const QString& path :
             {data + QStringLiteral("/KDATA.mdb"), data + QStringLiteral("/Back Up/KDATA.mdb")})
            QCOMPARE(modeOf(path), 0600);
        QCOMPARE(listing(prefix_), installed);
        if (!prefixWritable)
            QCOMPARE(installed, installedListing_);
    }

    // What the running program loads comes from the packages the Debian package depends on
    // (those it names, and those dpkg-shlibdeps finds for the libraries it is linked with),
    // directly or through their own dependencies: Qt's plugins and Qt's Japanese translation
    // among them. Fonts may come from the packages it recommends.
    void testPackageDependsOnWhatTheProgramLoads() {
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-query")).isEmpty())
            QSKIP("dpkg-query is missing: packages are not known here");
        FreshHome home;
        const QString program = programFolder() + QStringLiteral("/mirte");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // On a display server where one can be had, as a user's desktop would start it.
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfb.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QProcess starter;
        starter.setProcessEnvironment(environment);
        fixtures::ProgramReaper reaper(program);
        if (xvfb.isEmpty())
            starter.start(prefix_ + QStringLiteral("/bin/mirte"), {});
        else
            starter.start(xvfb, {QStringLiteral("-a"), prefix_ + QStringLiteral("/bin/mirte")});
        QVERIFY(starter.waitForStarted());
        const QString data = home.dir() + QStringLiteral("/.local/share/mirte");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(data + QStringLiteral("/Back Up/KDATA.mdb")),
                                 30000);
        QTRY_COMPARE_WITH_TIMEOUT(fixtures::processesRunning(program).size(), 1, 10000);
        const qint64 pid = fixtures::processesRunning(program).first();
        // The main window is shown, in its Japanese type.
        QTest::qWait(2000);
        const QStringList loaded = loadedFiles(pid);
        ::kill(pid, SIGTERM);
        starter.waitForFinished(10000);

        QStringList declared = QStringLiteral(RUNTIME_DEPENDS).split(QLatin1Char(','));
        for (const QString& own : {QStringLiteral("mirte"), QStringLiteral("RUVEVADE.exe")})
            declared +=
                owningPackages(linkedLibraries(programFolder() + QLatin1Char('/') + own)).values();
        const QSet<QString> needed = dependencyClosure(declared);
        const QSet<QString> recommended =
            dependencyClosure(QStringLiteral(RUNTIME_RECOMMENDS).split(QLatin1Char(',')));
        const QHash<QString, QString> owners = owningPackages(loaded);
        QVERIFY2(owners.values().contains(QStringLiteral("qt6-translations-l10n")),
                 "the program did not load Qt's Japanese translation");
        QStringList missing;
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            const bool font = it.key().startsWith(QLatin1String("/usr/share/fonts/"));
            if (!needed.contains(it.value()) && !(font && recommended.contains(it.value())))
                missing.append(it.value() + QStringLiteral(" (") + it.key() + QLatin1Char(')'));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not depended on: ") +
                                               missing.join(QStringLiteral(", "))));
    }

    // Only the first start creates a book. A later start uses the book it finds; a book gone
    // from a folder that has been used is the start-up failure, not a new empty book.
    void testLaterStartKeepsTheUsersFolder_data() {
        QTest::addColumn<bool>("bookThere");
        QTest::newRow("the book there") << true;
        QTest::newRow("only the backup folder there") << false;
    }
    void testLaterStartKeepsTheUsersFolder() {
        QFETCH(bool, bookThere);
        FreshHome home;
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        const QString book = data + QStringLiteral("/KDATA.mdb");
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Back Up")));
        QVERIFY(::chmod(QFile::encodeName(data).constData(), 0755) == 0);
        if (bookThere) {
            fixtures::createDatabase(book);
            QVERIFY(::chmod(QFile::encodeName(book).constData(), 0644) == 0);
            fixtures::insertRecords(book, {}, {{QDate(2026, 12, 1), "既存の予定", "", "", ""}});
        }
        MessageBoxScript boxes;
        if (!bookThere)
            boxes.expect(QStringLiteral("起動出来ません。ハードディスクの") + QLatin1Char('\r') +
                             QStringLiteral("容量などを確認して下さい。"),
                         QMessageBox::NoIcon, QStringLiteral("ミルテ手帳"));

        const StartResult started = Main(programFolder() + QStringLiteral("/mirte"));

        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(started, bookThere ? StartResult::Running : StartResult::Ended);
        QCOMPARE(QFileInfo::exists(book), bookThere);
        if (bookThere) {
            QCOMPARE(fixtures::storedIds(book, {}).size(), 1);
            // Made by an earlier version under the usual umask: now private to its owner.
            QCOMPARE(modeOf(data), 0700);
            QCOMPARE(modeOf(book), 0600);
        }
    }

    // A portable copy of the program whose folder cannot be written, with the user's book in
    // it: the user is told where the book is and may copy it into the user's own data folder;
    // a backup folder there that cannot be written gets its own message.
    void testBookInAReadOnlyProgramFolder_data() {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<bool>("backupFolderWritable");
        QTest::newRow("copied") << true << true;
        QTest::newRow("not copied") << false << true;
        QTest::newRow("copied, backup folder read-only") << true << false;
    }
    void testBookInAReadOnlyProgramFolder() {
        QFETCH(bool, copy);
        QFETCH(bool, backupFolderWritable);
        FreshHome home;
        const QString folder = home.path(QStringLiteral("portable"));
        QVERIFY(QDir().mkpath(folder));
        const QString book = folder + QStringLiteral("/KDATA.mdb");
        fixtures::createDatabase(book);
        fixtures::insertRecords(book, {}, {{QDate(2026, 12, 1), "既存の予定", "", "", ""}});
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!backupFolderWritable)
            QVERIFY(QDir().mkpath(data + QStringLiteral("/Back Up")) &&
                    QFile::setPermissions(data + QStringLiteral("/Back Up"),
                                          QFile::ReadOwner | QFile::ExeOwner));
        MessageBoxScript boxes;
        boxes.expect(QStringLiteral("スケジュール帳「%1」のあるフォルダーには書き込めません。\r\n"
                                    "このスケジュール帳を「%2」にコピーして使いますか。\r\n"
                                    "「いいえ」を選ぶと終了します。")
                         .arg(book, data),
                     QMessageBox::Question, QStringLiteral("ミルテ手帳"),
                     copy ? QMessageBox::Yes : QMessageBox::No);
        if (!backupFolderWritable)
            boxes.expect(
                QStringLiteral("「Back Up」フォルダーに書き込めないため、バックアップを作れ"
                               "ません。\r\nフォルダーの書き込みの許可を確かめてください。"),
                QMessageBox::Warning, QStringLiteral("エラー"));

        const StartResult started = Main(folder + QStringLiteral("/mirte"));

        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(started, copy && backupFolderWritable ? StartResult::Running : StartResult::Ended);
        QCOMPARE(fixtures::storedIds(book, {}).size(), 1);
        if (copy)
            QCOMPARE(fixtures::storedIds(data + QStringLiteral("/KDATA.mdb"), {}).size(), 1);
        else
            QVERIFY(!QFileInfo::exists(data + QStringLiteral("/KDATA.mdb")));
        AppDirFixture::closeAllWindows();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(data + QStringLiteral("/Back Up"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void testUserWritesAnEntry_data() {
        QTest::addColumn<bool>("portable");
        QTest::addColumn<bool>("prefixWritable");
        QTest::newRow("installed, read-only") << false << false;
        QTest::newRow("installed, writable by whoever starts it") << false << true;
        QTest::newRow("portable copy") << true << false;
    }
    void testUserWritesAnEntry() {
        QFETCH(bool, portable);
        QFETCH(bool, prefixWritable);
        const InstallingUserWithWritablePrefix installingUser(user_, prefix_, prefixWritable);
        QCOMPARE(QFileInfo(programFolder()).isWritable(), prefixWritable);
        const QStringList installed = listing(prefix_);
        FreshHome home;
        const QString userFolder =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(userFolder.startsWith(home.dir() + QLatin1Char('/')));
        QString folder = programFolder();
        if (portable) {
            // The program's own files copied into a folder of the user's, with a book, as
            // the build's application directory has them: without the mark of an installed
            // program.
            folder = home.path(QStringLiteral("portable"));
            QVERIFY(QDir().mkpath(folder));
            for (const QString& name : QDir(programFolder()).entryList(QDir::Files))
                if (name != QStringLiteral("installed"))
                    QVERIFY(QFile::copy(programFolder() + QLatin1Char('/') + name,
                                        folder + QLatin1Char('/') + name));
            fixtures::createDatabase(folder + QStringLiteral("/KDATA.mdb"));
        }
        const QString data = portable ? folder : userFolder;
        MessageBoxScript boxes;

        QCOMPARE(Main(folder + QStringLiteral("/mirte")), StartResult::Running);
        QCOMPARE(PROGRAM_PATH, folder);
        QCOMPARE(APP_PATH, data);
        const QString book = data + QStringLiteral("/KDATA.mdb");
        QVERIFY(fixtures::storedIds(book, {}).isEmpty());
        QVERIFY(QFileInfo(data + QStringLiteral("/Back Up/KDATA.mdb")).isFile());

        // An entry written and saved lands in the data folder's book.
        S_MAIN* main = activeWindow<S_MAIN>();
        QVERIFY(main);
        QTest::mouseClick(main->Command1, Qt::LeftButton);
        S_WRITE* entry = activeWindow<S_WRITE>();
        QVERIFY(entry);
        const QString text = QStringLiteral("歯医者　十時");
        fixtures::typeText(entry->Text2, text);
        QTest::mouseClick(entry->Command7, Qt::LeftButton);
        const QVector<qint64> ids = fixtures::storedIds(book, {});
        QCOMPARE(ids.size(), 1);
        QCOMPARE(fixtures::storedRecord(book, {}, ids.first()).value(5).toString(), text);

        // The enlarged view keeps its display settings there too.
        QTest::mouseClick(main->Command2, Qt::LeftButton);
        S_PRN* browse = activeWindow<S_PRN>();
        QVERIFY(browse);
        QTest::mouseClick(browse->Command9, Qt::LeftButton);
        QVERIFY(activeWindow<KAKU_GREP>());
        QTRY_VERIFY(QFileInfo::exists(data + QStringLiteral("/KAKUDAI.DAT")));

        // Help opens the help file beside the program.
        QVERIFY(activate(main));
        QTest::keyClick(main, Qt::Key_F1);
        QTRY_VERIFY(ui::HelpViewer::current() && ui::HelpViewer::current()->isVisible());
        QCOMPARE(ui::HelpViewer::current()->browser()->source().toLocalFile(),
                 folder + QStringLiteral("/MIRTE.HLP"));

        // "印刷" starts the report program beside the program, in the data folder, which it
        // receives.
        const QString report = folder + QStringLiteral("/RUVEVADE.exe");
        fixtures::ProgramReaper reaper(report);
        QVERIFY(activate(main));
        QTest::mouseClick(main->Command4, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(fixtures::processesRunning(report).size() == 1, 20000);
        const qint64 pid = fixtures::processesRunning(report).first();
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(),
                 QFileInfo(data).canonicalFilePath());
        QTRY_VERIFY(fixtures::procFile(pid, "environ")
                        .split('\0')
                        .contains(QFile::encodeName(common::REPORT_DATA_FOLDER_VARIABLE +
                                                    QLatin1Char('=') + data)));
        QVERIFY(boxes.verifyAllShown());

        QCOMPARE(listing(prefix_), installed);
        if (!prefixWritable)
            QCOMPARE(installed, installedListing_);
        if (portable)
            QVERIFY(!QFileInfo::exists(userFolder));
    }
};

QTEST_MAIN(TestInstallation)
#include "test_installation.moc"
