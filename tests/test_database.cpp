// The database file: passwords, foreign files, exclusive use and the password change.
#include "StoreFixtures.h"

#include "store/Database.h"
#include "store/Layout.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using store::Database;
using store::StoreError;

namespace {
// Turns a StoreError from Database::open into false, so data rows can compare the outcome with a
// plain bool. The returned handle is not kept, and any other exception still escapes and fails the
// test.
bool opens(const QString& path, const QString& password) {
    try {
        Database::open(path, password);
        return true;
    } catch (const StoreError&) {
        return false;
    }
}
} // namespace

// Every test works inside one temporary directory. Paths are built from it with path(), so a test
// never touches files outside it.
class TestDatabase : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // The default is the database file name; other names give side files such as the replacement
    // file or the leftovers of a password change.
    QString path(const QString& name = QStringLiteral("KDATA.mdb")) const {
        return dir_.filePath(name);
    }

private slots:
    // QTest calls init before each test function and, in data-driven tests, before each row.
    // removeRecursively also deletes the directory itself, so mkpath must recreate it before
    // dir_.filePath paths can be written again.
    void init() {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
    }

    // The file password decides whether the file is plain (empty) or encrypted. The rows show that
    // comparison is exact, down to letter case and a one-character difference. The semicolon row
    // checks that ';' and '=' inside a password given directly are taken as they stand.
    void testPasswords_data() {
        QTest::addColumn<QString>("filePassword");
        QTest::addColumn<QString>("tried");
        QTest::addColumn<bool>("opens");
        QTest::newRow("plain, empty") << ""
                                      << "" << true;
        // A plain file is refused when any password is tried, not just the right one.
        QTest::newRow("plain, a password") << ""
                                           << "abc" << false;
        QTest::newRow("encrypted, empty") << "秘密"
                                          << "" << false;
        QTest::newRow("encrypted, wrong") << "秘密"
                                          << "秘蜜" << false;
        QTest::newRow("encrypted, wrong case") << "Pass"
                                               << "pass" << false;
        QTest::newRow("encrypted, right") << "秘密"
                                          << "秘密" << true;
        QTest::newRow("with semicolon") << "a;b=c"
                                        << "a;b=c" << true;
    }
    void testPasswords() {
        QFETCH(QString, filePassword);
        QFETCH(QString, tried);
        QFETCH(bool, opens);
        // Each row starts from a fresh file. ::opens names the helper, because the fetched local
        // bool opens hides it.
        fixtures::createDatabase(path(), filePassword);
        QCOMPARE(::opens(path(), tried), opens);
    }

    // First a missing file, then 8192 bytes of 'x' that are no database. Both must fail already
    // while opening, with and without a password.
    void testForeignAndMissingFilesFailAtOpen() {
        QVERIFY(!opens(path(), {}));
        // The failed open must not leave an empty file behind under the database name.
        QVERIFY2(!QFile::exists(path()), "opening must never create the file");

        QFile foreign(path());
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write(QByteArray(8192, 'x'));
        foreign.close();
        QVERIFY(!opens(path(), {}));
        QVERIFY(!opens(path(), QStringLiteral("x")));
    }

    void testEncryptedFileHoldsNoPlaintext() {
        fixtures::createDatabase(path(), QStringLiteral("pw"));
        const QString secret = QStringLiteral("極秘の打ち合わせ secret-meeting");
        // The same secret goes into the second and fifth field of one record, so two columns are
        // checked at once.
        fixtures::insertRecords(path(), QStringLiteral("pw"), {{{}, secret, {}, {}, secret}});
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Both the full UTF-8 text and its ASCII tail are searched. The last check shows the file
        // does not even begin with the plain SQLite header.
        QVERIFY(!bytes.contains(secret.toUtf8()));
        QVERIFY(!bytes.contains("secret-meeting"));
        QVERIFY(!bytes.startsWith("SQLite format 3"));
    }

    // Rules checked in order: a shared handle blocks an exclusive open, and an exclusive handle
    // blocks both open and openShared. Releasing the exclusive handle with reset makes the file
    // openable again. The inner block ends the shared handle before the exclusive open is tried.
    void testExclusiveUseWithinTheProcess() {
        fixtures::createDatabase(path());
        {
            auto shared = Database::open(path(), {});
            QVERIFY_THROWS_EXCEPTION(StoreError, Database::open(path(), {}, {.exclusive = true}));
        }
        auto exclusive = Database::open(path(), {}, {.exclusive = true});
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::open(path(), {}));
        QVERIFY_THROWS_EXCEPTION(StoreError, Database::openShared(path(), {}));
        exclusive.reset();
        QVERIFY(opens(path(), {}));
    }

    // Exclusive use must hold the SQLite file lock, not only this process's own record of open
    // files.
    void testExclusiveUseHoldsTheFileLock() {
        // A handle that bypasses this process's bookkeeping stands for another program.
        fixtures::createDatabase(path());
        auto exclusive = Database::open(path(), {}, {.exclusive = true});
        sqlite3* other = nullptr;
        // Opening a connection does not yet read the file, so this succeeds. The lock only shows
        // at the first statement.
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(path()).constData(), &other,
                                 SQLITE_OPEN_READONLY, nullptr),
                 SQLITE_OK);
        const int rc =
            sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        // The raw connection is closed before the comparison, so a failing QCOMPARE does not leave
        // it open.
        sqlite3_close(other);
        QCOMPARE(rc, SQLITE_BUSY);
    }

    // Two openShared calls with the same path and password must yield the very same object.
    void testSharedHandlesArePooledByPassword() {
        fixtures::createDatabase(path());
        auto a = Database::openShared(path(), {});
        auto b = Database::openShared(path(), {});
        QCOMPARE(a.get(), b.get());
    }

    void testAnIdleSharedHandleGivesWayToExclusiveUse() {
        fixtures::createDatabase(path());
        // The pool keeps this idle handle, yet the exclusive open below must still succeed. The
        // pool therefore has to give up idle handles when exclusive use is asked for.
        Database::openShared(path(), {}); // let go at once, but kept open while idle
        auto exclusive = Database::open(path(), {}, {.exclusive = true});
        QVERIFY(exclusive->exclusive());
    }

    void testASharedHandleNeverServesAReplacedFile() {
        fixtures::createDatabase(path());
        fixtures::insertRecords(path(), {}, {{{}, QStringLiteral("古いファイル"), {}, {}, {}}});
        auto old = Database::openShared(path(), {});
        // Another program renames a new file over the database while the handle is open.
        fixtures::createDatabase(path("new.mdb"));
        fixtures::insertRecords(path("new.mdb"), {},
                                {{{}, QStringLiteral("新しいファイル"), {}, {}, {}}});
        QVERIFY(QFile::remove(path()));
        QVERIFY(QFile::rename(path("new.mdb"), path()));
        auto current = Database::openShared(path(), {});
        // A different handle alone does not prove the new file is read, so the title of its one
        // record is checked as well.
        QVERIFY(current != old);
        auto title = current->prepare(QStringLiteral("SELECT タイトル FROM スケジュール帳"));
        QVERIFY(title.step());
        QCOMPARE(title.column(0), QVariant(QStringLiteral("新しいファイル")));
    }

    void testNewPassword_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("plain to encrypted") << ""
                                            << "新しい";
        QTest::newRow("encrypted to encrypted") << "old"
                                                << "new";
        QTest::newRow("encrypted to plain") << "old"
                                            << "";
    }
    // One record gets a date, a multi-line body with CR LF and Japanese text; the other gets only
    // its fourth field. The first record is stored before the change and compared afterwards. The
    // IDs and user_version must also survive the rewrite.
    void testNewPassword() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        fixtures::createDatabase(path(), from);
        const auto ids = fixtures::insertRecords(path(), from,
                                                 {{QDate(1999, 11, 27),
                                                   QStringLiteral("会議"),
                                                   QStringLiteral("営業"),
                                                   {},
                                                   QStringLiteral("本文\r\n二行目")},
                                                  {{}, {}, {}, QStringLiteral("東京"), {}}});
        const QVariantList before = fixtures::storedRecord(path(), from, ids[0]);
        {
            auto db = Database::open(path(), from, {.exclusive = true});
            // The first argument is the current password. testNewPasswordRefusals shows that a
            // wrong one is refused.
            db->NewPassword(from, to);
            QCOMPARE(db->password(), to);
            // The handle goes on working on the rewritten file, still exclusively.
            QVERIFY_THROWS_EXCEPTION(StoreError, Database::open(path(), to));
            // A write through the same handle must still work after the change.
            db->exec(QStringLiteral("UPDATE スケジュール帳 SET タイトル = 'x' WHERE ID = 2"));
        }
        // Outside the block the handle is gone, and the old password no longer opens the file.
        QVERIFY(!opens(path(), from));
        QCOMPARE(fixtures::storedRecord(path(), to, ids[0]), before);
        QCOMPARE(fixtures::storedIds(path(), to), ids);
        auto db = Database::open(path(), to);
        auto version = db->prepare(QStringLiteral("PRAGMA user_version"));
        QVERIFY(version.step());
        QCOMPARE(version.columnInt64(0), store::layout::CURRENT);
        // Only the database file is left in the directory; nothing the rewrite used stays behind.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{"KDATA.mdb"});
    }

    // NewPassword is refused on a handle opened without exclusive use and when the current
    // password given is wrong. After both refusals the file still opens with the old password, so
    // neither refusal changed it.
    void testNewPasswordRefusals() {
        fixtures::createDatabase(path(), QStringLiteral("old"));
        {
            auto shared = Database::open(path(), QStringLiteral("old"));
            QVERIFY_THROWS_EXCEPTION(StoreError, shared->NewPassword("old", "new"));
        }
        auto db = Database::open(path(), QStringLiteral("old"), {.exclusive = true});
        QVERIFY_THROWS_EXCEPTION(StoreError, db->NewPassword("wrong", "new"));
        db.reset();
        QVERIFY(opens(path(), QStringLiteral("old")));
    }

    // Files named after the database with ".newkey-<tag>.tmp", and their "-journal" companion,
    // count as leftovers of an interrupted password change. removePasswordChangeLeftovers deletes
    // them and leaves unrelated files such as notes.txt alone.
    void testLeftoversOfAKilledChangeAreRemoved() {
        fixtures::createDatabase(path());
        for (const char* name :
             {"KDATA.mdb.newkey-1a2b.tmp", "KDATA.mdb.newkey-1a2b.tmp-journal"}) {
            QFile f(path(QString::fromLatin1(name)));
            // Opening WriteOnly creates the empty file. The QFile closes it when it leaves scope
            // at the end of each loop pass.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile other(path(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        store::removePasswordChangeLeftovers(path());
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"KDATA.mdb", "notes.txt"}));
    }

    // The file password itself contains ";pwd=". The connect text ";pwd=a;pwd=b" must open it, so
    // the password is everything after the first "pwd=", which is "a;pwd=b". The key is matched
    // regardless of case, and an empty value gives a null QString, which does not open the
    // encrypted file.
    void testOpenDatabaseTakesThePasswordOfTheConnectText() {
        fixtures::createDatabase(path(), QStringLiteral("a;pwd=b"));
        store::OpenDatabase(path(), QStringLiteral(";pwd=a;pwd=b"));
        QVERIFY_THROWS_EXCEPTION(StoreError, store::OpenDatabase(path(), QStringLiteral(";pwd=")));
        QCOMPARE(store::passwordOfConnect(QStringLiteral(";PWD=x")), QStringLiteral("x"));
        QCOMPARE(store::passwordOfConnect(QStringLiteral(";pwd=")), QString());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
