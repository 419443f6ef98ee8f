// The key of a protected book: every file the program writes under a password opens with the
// Argon2id key over the file's own salt and not with SQLCipher's own derivation of the
// password; books and copies of the older form still open and are moved over at the first
// start that knows their password, whole even when that start is killed.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "PasswordPromptUser.h"
#include "StoreFixtures.h"

#include "app/Startup.h"
#include "common/Globals.h"
#include "store/BackupFolder.h"
#include "store/BookKey.h"
#include "store/Database.h"
#include "store/FileCommit.h"
#include "store/Layout.h"
#include "store/PasswordChange.h"
#include "store/StoreError.h"
#include "store/jet/OldBookConversion.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using fixtures::KeyForm;

namespace {

// Mixes non-ASCII text, a semicolon and both quote marks, so every key form and every prompt path
// in these tests is checked with a password that is neither plain ASCII nor free of SQL quoting
// characters.
const QString PASSWORD = QStringLiteral("合言葉;pwd='x\" 鍵");

// The second record leaves its date and two of its text fields empty, so empty or null columns
// must come through every rewrite unchanged.
const QVector<fixtures::Record> records{
    {QDate(1999, 11, 27),
     QStringLiteral("極秘会議"),
     QStringLiteral("営業部"),
     {},
     QStringLiteral("合併の打ち合わせ")},
    {{}, QStringLiteral("健康診断"), {}, QStringLiteral("clinic"), {}},
};

// Every record in ID order, read through one handle.
QVector<QVariantList> storedRecords(const QString& path, const QString& password) {
    QVector<QVariantList> stored;
    // Opened read-only, so reading records to compare them never writes to the file being checked.
    auto db = store::Database::open(path, password, {.readOnly = true});
    store::Statement select =
        db->prepare(QStringLiteral("SELECT * FROM スケジュール帳 ORDER BY ID"));
    // One step per row; the values are taken in table column order from SELECT *, and an empty
    // table gives an empty vector.
    while (select.step()) {
        QVariantList record;
        for (int i = 0; i < select.columnCount(); ++i)
            record.append(select.column(i));
        stored.append(record);
    }
    return stored;
}

qint64 userVersion(const QString& path, const QString& password) {
    auto db = store::Database::open(path, password, {.readOnly = true});
    store::Statement version = db->prepare(QStringLiteral("PRAGMA user_version"));
    return version.step() ? version.columnInt64(0) : -1;
}

// The book of `app` with records and a schema version, and three copies of it in "Back Up".
QStringList bookAndThreeCopies(const AppDirFixture& app) {
    fixtures::insertRecords(app.databasePath(), app.password(), records);
    // The schema version is set to the current layout so later checks can confirm that a moved
    // file keeps it.
    store::Database::open(app.databasePath(), app.password())
        ->exec(QStringLiteral("PRAGMA user_version = %1").arg(store::layout::CURRENT));
    QStringList files{app.databasePath()};
    // QFile::copy does not create missing folders, so "Back Up" must exist first.
    QDir().mkpath(app.path(QStringLiteral("Back Up")));
    for (int copy = 1; copy <= 3; ++copy) {
        // The copy number fills the last digit of the name's date part, giving three distinct
        // names.
        files.append(app.path(QStringLiteral("Back Up/KDATA-2026120%1-090000.mdb").arg(copy)));
        // QFile::copy refuses to overwrite, so this relies on a fresh app folder.
        QFile::copy(app.databasePath(), files.last());
    }
    // The book comes first and then copies 1 to 3; the form strings the tests compare depend on
    // this order.
    return files;
}

// Joins each file's key form as a number, in list order: "0 0 0 0" means all four are derived and
// "1 1 1 1" means all are in the old form.
QString formsOf(const QStringList& files, const QString& password) {
    QStringList forms;
    for (const QString& file : files)
        forms.append(QString::number(int(fixtures::keyFormOf(file, password))));
    return forms.join(QLatin1Char(' '));
}

StartResult startProgram(const AppDirFixture& app, const QList<Try>& tries) {
    // Clears what a previous start left in the globals, so each call runs Main as a fresh program.
    AppDirFixture::resetGlobals();
    // Answers the password prompts from `tries` in order while Main runs; it lives until the
    // function returns.
    PromptUser user(tries);
    return Main(app.executablePath());
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestBookKey : public QObject {
    Q_OBJECT

private slots:
    void testRawKeyWithSaltOpensInThisSqlcipher();
    void testDerivationCostsMemoryAndTime();
    void testNewFilesUseTheDerivedKey_data();
    void testNewFilesUseTheDerivedKey();
    void testWrongPasswordIsRefusedInBothForms_data();
    void testWrongPasswordIsRefusedInBothForms();
    void testOldBookAndCopiesMoveOverAtStart();
    void testKilledMoveLeavesOldOrNewAndTheNextStartFinishes();
};

void TestBookKey::testRawKeyWithSaltOpensInThisSqlcipher() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raw.db"));
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // Raw key text with an explicit salt: x' then 64 hex digits for the 32 key bytes and 32 hex
    // digits for the 16 salt bytes, 96 digits in all.
    const QByteArray key = "x'" + QByteArray(32, '\x5a').toHex() + salt.toHex() + "'";
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_key(db, key.constData(), int(key.size())), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES ('秘密')", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    // Closing writes the pages out, so the file bytes can be inspected next.
    sqlite3_close(db);
    // The salt given with the key heads the file, and the same key text opens it again.
    QCOMPARE(fileBytes(path).left(16), salt);
    // The stored text must not appear in plain form anywhere in the file.
    QVERIFY(!fileBytes(path).contains(QByteArray("秘密")));
    auto reads = [&](const QByteArray& k) {
        sqlite3* again = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &again);
        sqlite3_key(again, k.constData(), int(k.size()));
        // SQLCipher checks the key only at the first read, so the SELECT's result is the real test
        // of the key; 0 is SQLITE_OK.
        const bool ok = sqlite3_exec(again, "SELECT * FROM t", nullptr, nullptr, nullptr) == 0;
        sqlite3_close(again);
        return ok;
    };
    QVERIFY(reads(key));
    // replace changes every non-overlapping "5a5a" in the 64 key digits, so 16 of the 32 key bytes
    // become 0x5b. The salt digits hold no "5a5a" and stay the same. The copy is needed because
    // `key` is const and replace works in place.
    QVERIFY(!reads(QByteArray(key).replace("5a5a", "5a5b")));
}

void TestBookKey::testDerivationCostsMemoryAndTime() {
    const store::keys::Derivation& current = store::keys::derivations().front();
    // 64 << 20 is 67108864 bytes, that is 64 MiB of memory for each derivation.
    QVERIFY(current.memLimit >= size_t(64) << 20);
    QVERIFY(current.opsLimit >= 3);
    // One derivation per salt and password: asking again finds the key kept in memory.
    const QByteArray salt = store::keys::newSalt();
    const auto first = store::keys::keyOf(salt, PASSWORD);
    // The handles themselves are compared, not their hex, so the second call must return what the
    // first kept rather than derive the key again.
    QCOMPARE(store::keys::keyOf(salt, PASSWORD), first);
    // A different password, or a fresh salt on the next line, must each give a different key.
    QVERIFY(store::keys::keyOf(salt, PASSWORD + "x")->hex() != first->hex());
    QVERIFY(store::keys::keyOf(store::keys::newSalt(), PASSWORD)->hex() != first->hex());
}

void TestBookKey::testNewFilesUseTheDerivedKey_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a new book") << "new";
    QTest::newRow("a password change, with the copies in Back Up") << "change";
    QTest::newRow("the copy a start takes") << "start";
    QTest::newRow("a converted old book") << "conversion";
}

void TestBookKey::testNewFilesUseTheDerivedKey() {
    QFETCH(QString, how);
    // The password-change row starts under "前の" and ends under PASSWORD; every other row uses
    // PASSWORD throughout.
    AppDirFixture app(AppDirFixture::Database::Encrypted, how == "change" ? "前の" : PASSWORD);
    MessageBoxScript boxes;
    QStringList files{app.databasePath()};
    if (how == "change") {
        files = bookAndThreeCopies(app);
        auto book = store::Database::open(app.databasePath(), "前の", {.exclusive = true});
        // An empty list is the expected result of changing the password on the book and its three
        // copies.
        QCOMPARE(store::changePasswordOfBookAndCopies(
                     *book, "前の", PASSWORD,
                     store::filesKeptBeside(app.databasePath(), app.path("Back Up")),
                     store::commitMarkerIn(app.dir())),
                 QStringList());
    } else if (how == "start") {
        // With this flag the start asks for the password, and PromptUser gives the single try.
        app.setPasswordFlag(QStringLiteral("ERROR"));
        QCOMPARE(startProgram(app, {{PASSWORD}}), StartResult::Running);
        // The copy becomes a good copy once its check beside the main window has ended.
        AppDirFixture::closeAllWindows();
        files += store::BackupFolder(app.path(QStringLiteral("Back Up"))).goodCopies();
        // The book plus exactly one good copy taken by this start.
        QCOMPARE(files.size(), 2);
    } else if (how == "conversion") {
        // The old book is installed in place of the encrypted one the fixture made.
        QFile::remove(app.databasePath());
        store::jet::OldBook old;
        old.records.append({1, QDate(2001, 2, 3), "旧", {}, {}, "旧い予定"});
        store::jet::installConvertedBook(app.databasePath(), old, PASSWORD);
    }
    for (const QString& file : files) {
        // Every file written in this row must be in the derived form and open with the password.
        QCOMPARE(fixtures::keyFormOf(file, PASSWORD), KeyForm::Derived);
        QVERIFY(fixtures::opensWith(file, PASSWORD));
    }
    QVERIFY(boxes.verifyAllShown());
}

void TestBookKey::testWrongPasswordIsRefusedInBothForms_data() {
    QTest::addColumn<bool>("oldForm");
    QTest::newRow("derived key") << false;
    QTest::newRow("SQLCipher's own derivation") << true;
}

void TestBookKey::testWrongPasswordIsRefusedInBothForms() {
    QFETCH(bool, oldForm);
    AppDirFixture app(AppDirFixture::Database::Encrypted, PASSWORD);
    fixtures::insertRecords(app.databasePath(), PASSWORD, records);
    if (oldForm)
        fixtures::rewriteInOldKeyForm(app.databasePath(), PASSWORD);
    // Confirms the starting form, so the refusal below is tested in the intended form.
    QCOMPARE(fixtures::keyFormOf(app.databasePath(), PASSWORD),
             oldForm ? KeyForm::Old : KeyForm::Derived);
    try {
        // A wrong password must raise StoreError with the WrongPassword cause, not open the book
        // and not fail in some other way.
        store::Database::open(app.databasePath(), PASSWORD + "!");
        QFAIL("a wrong password opened the book");
    } catch (const store::StoreError& e) {
        QCOMPARE(e.cause(), store::StoreError::Cause::WrongPassword);
    }
    // At the prompt: refused with the program's message, then the right one is taken.
    app.setPasswordFlag(QStringLiteral("ERROR"));
    MessageBoxScript boxes;
    boxes.expect(QStringLiteral("パスワードが違います。"), QMessageBox::Warning,
                 QStringLiteral("エラー"));
    // The first try, the first three characters, must bring up the scripted warning; the full
    // password is taken on the second try.
    QCOMPARE(startProgram(app, {{PASSWORD.left(3)}, {PASSWORD}}), StartResult::Running);
    // DB_PAS holds the password the start accepted.
    QCOMPARE(DB_PAS, PASSWORD);
    AppDirFixture::closeAllWindows();
    QVERIFY(boxes.verifyAllShown());
    // The refused try has left every record in place.
    QCOMPARE(storedRecords(app.databasePath(), PASSWORD).size(), records.size());
}

void TestBookKey::testOldBookAndCopiesMoveOverAtStart() {
    AppDirFixture app(AppDirFixture::Database::Encrypted, PASSWORD);
    const QStringList files = bookAndThreeCopies(app);
    // Read before the rewrite, while the files are still in the derived form.
    const QVector<QVariantList> expected = storedRecords(app.databasePath(), PASSWORD);
    for (const QString& file : files)
        fixtures::rewriteInOldKeyForm(file, PASSWORD);
    QCOMPARE(formsOf(files, PASSWORD), QStringLiteral("1 1 1 1"));
    app.setPasswordFlag(QStringLiteral("ERROR"));
    MessageBoxScript boxes;

    QCOMPARE(startProgram(app, {{PASSWORD}}), StartResult::Running);
    AppDirFixture::closeAllWindows();
    // The book, the copies and the copy this start took: all under the derived key, whole.
    const QStringList after = store::filesKeptBeside(app.databasePath(), app.path("Back Up"))
                              << app.databasePath();
    // At least the book and its three earlier copies.
    QVERIFY(after.size() >= 4);
    for (const QString& file : after) {
        QCOMPARE(fixtures::keyFormOf(file, PASSWORD), KeyForm::Derived);
        QCOMPARE(storedRecords(file, PASSWORD), expected);
        QCOMPARE(userVersion(file, PASSWORD), store::layout::CURRENT);
        QCOMPARE(fixtures::integrityCheck(file, PASSWORD), QStringLiteral("ok"));
    }
    // Moved once: the next start rewrites nothing.
    const QByteArray book = fileBytes(app.databasePath());
    QCOMPARE(startProgram(app, {{PASSWORD}}), StartResult::Running);
    AppDirFixture::closeAllWindows();
    // Byte equality shows that the second start rewrote nothing in the book.
    QCOMPARE(fileBytes(app.databasePath()), book);
    QVERIFY(boxes.verifyAllShown());
}

void TestBookKey::testKilledMoveLeavesOldOrNewAndTheNextStartFinishes() {
    const QString driver =
        QCoreApplication::applicationDirPath() + QStringLiteral("/key_move_driver");
    // The driver program must sit beside this test's executable.
    QVERIFY2(QFileInfo(driver).isExecutable(), qPrintable(driver));
    const int kills = qEnvironmentVariableIntValue("PASSWORD_CHANGE_KILLS") > 0
                          ? qEnvironmentVariableIntValue("PASSWORD_CHANGE_KILLS")
                          : 4;
    AppDirFixture app(AppDirFixture::Database::Encrypted, PASSWORD);
    QVector<fixtures::Record> many;
    // 100 records with 500-character bodies make the move last long enough for a kill to land
    // inside it.
    for (int i = 0; i < 100; ++i)
        many.append({QDate(2000, 1, 1).addDays(i),
                     QStringLiteral("予定%1").arg(i),
                     {},
                     {},
                     QString(500, QChar(u'記'))});
    fixtures::insertRecords(app.databasePath(), PASSWORD, many);
    const QStringList files = bookAndThreeCopies(app);
    const QVector<QVariantList> expected = storedRecords(app.databasePath(), PASSWORD);
    const QString backups = app.path(QStringLiteral("Back Up"));
    const QStringList arguments{app.databasePath(), backups, PASSWORD};

    qint64 span = 0; // microseconds of one whole move, to spread the kills over it
    // Round -1 is a timed run that is not killed and sets `span`; rounds 0 to kills-1 each kill
    // the driver at a random point.
    for (int kill = -1; kill < kills; ++kill) {
        // Puts back into the old form any file that an earlier round left derived, so each round
        // starts from "1 1 1 1".
        for (const QString& file : files)
            if (fixtures::keyFormOf(file, PASSWORD) == KeyForm::Derived)
                fixtures::rewriteInOldKeyForm(file, PASSWORD);
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(driver, arguments);
        QVERIFY(child.waitForStarted());
        if (kill < 0) {
            // Up to 120000 ms, two minutes, for the full move.
            QVERIFY(child.waitForFinished(120000));
            QCOMPARE(child.exitCode(), 0);
            // nsecsElapsed divided by 1000 gives microseconds.
            span = clock.nsecsElapsed() / 1000;
            QCOMPARE(formsOf(files, PASSWORD), QStringLiteral("0 0 0 0"));
            continue;
        }
        // A delay in [0, span) microseconds, so the kills are spread across the whole move.
        const qint64 delay = QRandomGenerator::global()->bounded(span);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        child.kill();
        child.waitForFinished();
        const QString when = QStringLiteral("kill %1 after %2 µs").arg(kill).arg(delay);
        // Every file opens with the password, in either form, with every record.
        for (const QString& file : files) {
            // KeyForm::None means the file opens in neither form.
            QVERIFY2(fixtures::keyFormOf(file, PASSWORD) != KeyForm::None,
                     qPrintable(when + ": " + file));
            QVERIFY2(storedRecords(file, PASSWORD) == expected, qPrintable(when + ": " + file));
        }
        // The next start finishes the commit or drops it: all old or all new, nothing left.
        store::finishInterruptedCommit(store::commitMarkerIn(app.dir()), {app.dir(), backups});
        const QString forms = formsOf(files, PASSWORD);
        QVERIFY2(forms == "0 0 0 0" || forms == "1 1 1 1", qPrintable(when + ": " + forms));
        // Exactly the three copies remain in "Back Up", with no temporary or half-written files
        // left beside them.
        QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 3);
    }
}

// Builds the test program's main, which runs every private slot in order.
QTEST_MAIN(TestBookKey)
#include "test_book_key.moc"
