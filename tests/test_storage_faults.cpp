// The entry window and start-up when the disk fails under them, and when KDATA.mdb is
// read-only, locked by another process, cut short or not a schedule database at all: the user
// gets the window's own message, the file holds the old record or the new one and is never
// damaged or overwritten by the program, and the program goes on.
#include "EntryWindowDriver.h"
#include "FaultyVfs.h"
#include "PasswordPromptUser.h"

#include "app/Startup.h"
#include "store/Database.h"
#include "ui/ActivationTracker.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace entry_test;
using Fault = FaultyVfs::Fault;
using Target = FaultyVfs::Target;
Q_DECLARE_METATYPE(FaultyVfs::Fault)
Q_DECLARE_METATYPE(FaultyVfs::Target)

namespace {

const QVector<fixtures::Record> RECORDS = {
    {QDate(2026, 3, 1), "会議", "営業", "本社", "十時から"},
    {QDate(2026, 3, 2), "出張", "", "大阪", "新幹線"},
};

const auto integrityOf = fixtures::integrityCheck;

// Makes a file read-only for this process, whoever it runs as: root writes through the file's
// permissions, but not through the file system's immutable flag.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(path) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (writable() && QProcess::execute(QStringLiteral("chattr"), {"+i", path}) == 0)
            immutable_ = true;
    }
    ~ReadOnlyFile() {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {"-i", path_});
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }
    bool writable() const { return ::access(QFile::encodeName(path_).constData(), W_OK) == 0; }

private:
    QString path_;
    bool immutable_ = false;
};

// Another process that holds the database file for itself alone until it is ended.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(channel[0]);
            sqlite3* db = nullptr;
            const bool locked =
                sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr,
                             nullptr, nullptr) == SQLITE_OK;
            const char answer = locked ? '1' : '0';
            [[maybe_unused]] const auto written = ::write(channel[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(channel[1]);
        char answer = 0;
        held_ = ::read(channel[0], &answer, 1) == 1 && answer == '1';
        ::close(channel[0]);
    }
    ~LockHolder() { release(); }
    bool held() const { return held_; }
    void release() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// A small file system of its own (tmpfs), mounted for one test when the test may mount.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder) : folder_(folder) {
        QDir().mkpath(folder);
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {"-t", "tmpfs", "-o", "size=512k", "tmpfs", folder}) == 0;
    }
    ~SmallFileSystem() {
        // Lazily: a database handle may still hold a file open.
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {"-l", folder_});
    }
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

QWidget* shownWindowOf(const QMetaObject& kind) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->metaObject()->inherits(&kind))
            return w;
    return nullptr;
}

// Runs start-up; when it shows the password prompt, the user cancels it.
StartResult startCancellingThePrompt(const QString& executable, bool* promptShown) {
    *promptShown = false;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* prompt = static_cast<DB_PASWARD*>(shownWindowOf(DB_PASWARD::staticMetaObject))) {
            user.stop();
            *promptShown = true;
            QTest::mouseClick(prompt->Command2, Qt::LeftButton);
        }
    });
    user.start();
    return Main(executable);
}

} // namespace

class TestStorageFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::ActivationTracker::install(); }
    void testSaveWhenTheDiskFails_data();
    void testSaveWhenTheDiskFails();
    void testAddAndCommitWhenTheDiskIsFull();
    void testSaveOnAFileSystemThatRunsOutOfRoom();
    void testReadOnlyDatabase();
    void testDatabaseLockedByAnotherProcess();
    void testLockedDatabaseIsInUseNotAWrongPassword();
    void testDamagedOrForeignDatabase_data();
    void testDamagedOrForeignDatabase();
};

void TestStorageFaults::testSaveWhenTheDiskFails_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("spared");
    QTest::newRow("disk full writing the journal") << Fault::DiskFull << Target::Journal << 0;
    QTest::newRow("disk full writing the database") << Fault::DiskFull << Target::Database << 0;
    QTest::newRow("disk full half-way through the database")
        << Fault::DiskFull << Target::Database << 1;
    QTest::newRow("I/O error writing the database") << Fault::WriteError << Target::Database << 0;
    QTest::newRow("journal cannot be forced to disk") << Fault::SyncError << Target::Journal << 0;
    QTest::newRow("database cannot be forced to disk") << Fault::SyncError << Target::Database << 0;
}

void TestStorageFaults::testSaveWhenTheDiskFails() {
    QFETCH(Fault, fault);
    QFETCH(Target, target);
    QFETCH(int, spared);
    AppDirFixture app(AppDirFixture::Database::Encrypted);
    DB_NAME = app.databasePath();
    DB_PAS = app.password();
    const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, DB_PAS, RECORDS);
    const QVariantList before = stored(ids[0]).values;
    const QVariantList otherBefore = stored(ids[1]).values;
    FaultyVfs disk;
    MessageBoxScript boxes;
    const EntryForm form = EntryForm::open();
    form.typeInto(form.DBCombo3, QStringLiteral("研修"));
    form.typeInto(form.DBCombo4, QStringLiteral("人事"));

    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    disk.arm(fault, target, spared);
    form.click(QStringLiteral("保存"));
    disk.disarm();
    QVERIFY(boxes.verifyAllShown());
    QVERIFY(disk.failures() > 0);

    // The file is whole and holds the record as it was; the edits wait in the boxes.
    QCOMPARE(integrityOf(DB_NAME, DB_PAS), QStringLiteral("ok"));
    QCOMPARE(stored(ids[0]).values, before);
    QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("研修"));
    // The disk has room again: the same save goes through.
    form.click(QStringLiteral("保存"));
    QCOMPARE(stored(ids[0]).title(), QVariant("研修"));
    QCOMPARE(stored(ids[0]).key1(), QVariant("人事"));
    QCOMPARE(stored(ids[1]).values, otherBefore);
    QCOMPARE(integrityOf(DB_NAME, DB_PAS), QStringLiteral("ok"));
}

void TestStorageFaults::testAddAndCommitWhenTheDiskIsFull() {
    AppDirFixture app;
    DB_NAME = app.databasePath();
    const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, RECORDS);
    FaultyVfs disk;
    MessageBoxScript boxes;
    const EntryForm form = EntryForm::open();

    // 追加 on a full disk: the add message, and no record more.
    boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);
    disk.arm(Fault::DiskFull, Target::Any);
    form.click(QStringLiteral("追加"));
    disk.disarm();
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(fixtures::storedIds(DB_NAME, {}), ids);
    QCOMPARE(integrityOf(DB_NAME, {}), QStringLiteral("ok"));

    // Entering the text box stores the pending title: on a full disk, the save message.
    form.typeInto(form.DBCombo3, QStringLiteral("研修"));
    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    disk.arm(Fault::DiskFull, Target::Any);
    form.clickInto(form.Text2);
    disk.disarm();
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(stored(ids[0]).title(), QVariant("会議"));

    // With room again the window goes on: the add and the title are stored.
    form.click(QStringLiteral("追加"));
    QVERIFY(boxes.verifyAllShown());
    const QVector<qint64> now = fixtures::storedIds(DB_NAME, {});
    QCOMPARE(now.size(), ids.size() + 1);
    QCOMPARE(stored(now.last()).date(), QVariant(isoToday()));
    QCOMPARE(stored(ids[0]).title(), QVariant("研修"));
    QCOMPARE(integrityOf(DB_NAME, {}), QStringLiteral("ok"));
}

void TestStorageFaults::testSaveOnAFileSystemThatRunsOutOfRoom() {
    AppDirFixture app(AppDirFixture::Database::None);
    const SmallFileSystem disk(app.path(QStringLiteral("disk")));
    if (!disk.mounted())
        QSKIP("no file system can be mounted here");
    DB_NAME = app.path(QStringLiteral("disk/KDATA.mdb"));
    fixtures::createDatabase(DB_NAME);
    const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, RECORDS);
    const QVariantList before = stored(ids[0]).values;
    // Another file takes up all the room that is left.
    QFile filler(app.path(QStringLiteral("disk/filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    MessageBoxScript boxes;
    const EntryForm form = EntryForm::open();
    const QString longText = QString(20000, QChar(u'長'));
    QGuiApplication::clipboard()->setText(longText);
    form.clickInto(form.DBCombo4);
    QTest::keyClick(form.DBCombo4->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form.DBCombo4->lineEdit(), Qt::Key_V, Qt::ControlModifier);

    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    form.click(QStringLiteral("保存"));
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(stored(ids[0]).values, before);

    // Room again: the same save goes through.
    QVERIFY(filler.remove());
    form.click(QStringLiteral("保存"));
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(stored(ids[0]).key1(), QVariant(longText));
    QCOMPARE(integrityOf(DB_NAME, {}), QStringLiteral("ok"));
}

void TestStorageFaults::testReadOnlyDatabase() {
    AppDirFixture app;
    const QVector<qint64> ids = fixtures::insertRecords(app.databasePath(), {}, RECORDS);
    const QByteArray bytes = fileBytes(app.databasePath());
    ReadOnlyFile readOnly(app.databasePath());
    if (readOnly.writable())
        QSKIP("this file system cannot make the file read-only");
    MessageBoxScript boxes;

    // Start-up reads the file and goes on.
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QVERIFY(shownWindowOf(S_MAIN::staticMetaObject));
    QCOMPARE(fileBytes(app.backupCopyPath()), bytes);

    // The window shows the records; saving and adding say that they could not.
    const EntryForm form = EntryForm::open();
    QCOMPARE(form.currentId(), ids[0]);
    form.typeInto(form.DBCombo3, QStringLiteral("研修"));
    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    form.click(QStringLiteral("保存"));
    QVERIFY(boxes.verifyAllShown());
    boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);
    form.click(QStringLiteral("追加"));
    QVERIFY(boxes.verifyAllShown());
    form.click(QStringLiteral("終了"));
    QTRY_VERIFY(!ui::loadedWindow<S_WRITE>());
    QCOMPARE(fileBytes(app.databasePath()), bytes);
}

void TestStorageFaults::testDatabaseLockedByAnotherProcess() {
    AppDirFixture app;
    const QVector<qint64> ids = fixtures::insertRecords(app.databasePath(), {}, RECORDS);
    const QByteArray bytes = fileBytes(app.databasePath());
    LockHolder other(app.databasePath());
    QVERIFY(other.held());
    MessageBoxScript boxes;

    // Start-up cannot open the file: as for a protected file, it asks for the password.
    bool promptShown = false;
    QCOMPARE(startCancellingThePrompt(app.executablePath(), &promptShown), StartResult::Ended);
    QVERIFY(promptShown);

    // The entry window cannot open the file: the add message and the save message.
    DB_NAME = app.databasePath();
    boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);
    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    EntryForm form = EntryForm::open();
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(form.Label1->text(), QString());
    form.click(QStringLiteral("終了"));
    QTRY_VERIFY(!ui::loadedWindow<S_WRITE>());

    // Once the other process lets go, the window opens on the records.
    other.release();
    QCOMPARE(fileBytes(app.databasePath()), bytes);
    form = EntryForm::open();
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(form.currentId(), ids[0]);
}

void TestStorageFaults::testLockedDatabaseIsInUseNotAWrongPassword() {
    // The holder takes its lock without a key, so the file is a plain one; the prompt asks all
    // the same, as the settings entry says.
    AppDirFixture app;
    fixtures::insertRecords(app.databasePath(), {}, RECORDS);
    app.setPasswordFlag(QStringLiteral("1"));
    QDir().mkpath(app.path(QStringLiteral("Back Up")));
    QVERIFY(QFile::copy(app.databasePath(), app.backupCopyPath()));
    const QByteArray backup = fileBytes(app.backupCopyPath());
    LockHolder other(app.databasePath());
    QVERIFY(other.held());
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("「KDATA.mdb」は他のプログラムが使用中のため開けません。\r\n"
                                "そのプログラムを終了してから、もう一度お試しください。"),
                 QMessageBox::Warning, QStringLiteral("エラー"));

    // The right (empty) password given while the file is held: the file is in use, the
    // password is not wrong; the user gives up.
    PromptUser user({Try{QString()}});
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(user.sawPrompt());
    QVERIFY(boxes.verifyAllShown());
    // No copy could be taken: the previous one stays as it was.
    QCOMPARE(fileBytes(app.backupCopyPath()), backup);
    QCOMPARE(QDir(app.path(QStringLiteral("Back Up"))).entryList(QDir::Files),
             QStringList{QStringLiteral("KDATA.mdb")});
}

void TestStorageFaults::testDamagedOrForeignDatabase_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("promptAtStart");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("damagedPlain");

    QTemporaryDir dir;
    auto schedule = [&](const QString& password) {
        const QString path = dir.filePath(QStringLiteral("%1.mdb").arg(password.size()));
        fixtures::createDatabase(path, password);
        QVector<fixtures::Record> many;
        for (int i = 0; i < 200; ++i)
            many.append({QDate(2020, 1, 1).addDays(i),
                         QStringLiteral("題%1").arg(i),
                         {},
                         {},
                         QString(500, QChar(u'文'))});
        fixtures::insertRecords(path, password, many);
        return fileBytes(path);
    };
    const QByteArray plain = schedule({});
    const QByteArray encrypted = schedule(QStringLiteral("secret"));
    const QString otherPath = dir.filePath(QStringLiteral("other.db"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(otherPath).constData(), &db);
        sqlite3_exec(db, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QByteArray noise(300000, Qt::Uninitialized);
    for (char& c : noise)
        c = char(QRandomGenerator::global()->bounded(256));

    // A database without the schedule table is refused at once.
    QTest::newRow("empty file") << QByteArray() << QString() << false << true << false;
    // A file shorter than its header says does not open at all; a plain one is damaged, as no
    // password opens it, so none is asked for.
    QTest::newRow("plain file cut in half")
        << plain.left(plain.size() / 2) << QString() << false << false << true;
    QTest::newRow("encrypted file cut in half")
        << encrypted.left(encrypted.size() / 2) << QStringLiteral("secret") << true << false
        << false;
    QTest::newRow("text file") << QByteArray("KDATA\r\nnot a database\r\n") << QString() << true
                               << false << false;
    QTest::newRow("random bytes") << noise << QString() << true << false << false;
    QTest::newRow("another program's database")
        << fileBytes(otherPath) << QString() << false << true << false;
}

void TestStorageFaults::testDamagedOrForeignDatabase() {
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(bool, promptAtStart);
    QFETCH(bool, refused);
    QFETCH(bool, damagedPlain);
    AppDirFixture app(AppDirFixture::Database::None);
    {
        QFile file(app.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    MessageBoxScript boxes;
    if (refused)
        boxes.expect(QStringLiteral("「KDATA.mdb」はミルテ手帳のスケジュール帳ではありません。\r\n"
                                    "このファイルには何も書き込まずに終了します。"),
                     QMessageBox::Warning, QStringLiteral("エラー"));
    if (damagedPlain)
        boxes.expect(
            QStringLiteral("スケジュール帳のファイル「KDATA.mdb」が壊れていて読めません。\r\n"
                           "「Back Up」フォルダーに元に戻せるバックアップがありません。"),
            QMessageBox::Warning, QStringLiteral("エラー"));

    // Start-up shows the password prompt, or the main window, or refuses a database that is
    // not a schedule book, or says that a plain one is damaged; there is no failure.
    bool promptShown = false;
    const StartResult result = startCancellingThePrompt(app.executablePath(), &promptShown);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(promptShown, promptAtStart);
    QCOMPARE(result,
             promptAtStart || refused || damagedPlain ? StartResult::Ended : StartResult::Running);
    QVERIFY(QDir(app.path(QStringLiteral("Back Up"))).isEmpty());

    // The entry window has no record to show: the add and save messages, and every later
    // command that would store says that it could not.
    DB_NAME = app.databasePath();
    DB_PAS = password;
    boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);
    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    const EntryForm form = EntryForm::open();
    QVERIFY(boxes.verifyAllShown());
    form.typeInto(form.DBCombo3, QStringLiteral("研修"));
    boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
    form.click(QStringLiteral("保存"));
    QVERIFY(boxes.verifyAllShown());
    for (const char* move : {"先頭", "前", "次", "最後"})
        form.click(QString::fromUtf8(move));
    form.click(QStringLiteral("終了"));
    QTRY_VERIFY(!ui::loadedWindow<S_WRITE>());

    QCOMPARE(fileBytes(app.databasePath()), content);
}

QTEST_MAIN(TestStorageFaults)
#include "test_storage_faults.moc"
