// Books of an older layout are brought up to date at start-up, before any window reads them,
// in one transaction that a kill leaves at the old or the new version, after the backup copy
// keeps the book as it was. A book of a newer layout is refused by both programs with
// nothing written; the report program reads an older one as it is.
#include "AppDirFixture.h"
#include "BookReadFailure.h"
#include "MessageBoxScript.h"
#include "ScheduleEntries.h"
#include "StartupDriver.h"
#include "StoreFixtures.h"
#include "app/Startup.h"
#include "store/Database.h"
#include "store/Layout.h"
#include "store/StoreError.h"
#include "windows/main/S_MAIN.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>
#include <unistd.h>

namespace {

qint64 single(const QString& path, const QString& password, const QString& sql) {
    const auto db = store::Database::open(path, password, {.readOnly = true});
    store::Statement s = db->prepare(sql);
    return s.step() ? s.columnInt64(0) : -1;
}

qint64 version(const QString& path, const QString& password = {}) {
    return single(path, password, QStringLiteral("PRAGMA user_version"));
}

// What the layout adds beyond the first: the case-free indexes and the table of imported
// events, counted together.
qint64 laterObjects(const QString& path, const QString& password = {}) {
    return single(path, password,
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name GLOB '*_NOCASE' "
                                 "OR name = '取り込み元'"));
}

// A digest of every entry of the book, all fields, in ID order.
QByteArray entryDigest(const QString& path) {
    const auto db = store::Database::open(path, {}, {.readOnly = true});
    store::Statement s = db->prepare(QStringLiteral(
        "SELECT ID, 日付, タイトル, 検索キー１, 検索キー２, スケジュール FROM スケジュール帳 "
        "ORDER BY ID"));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    while (s.step()) {
        for (int column = 0; column < 6; ++column) {
            digest.addData(s.column(column).toString().toUtf8());
            digest.addData(QByteArrayView("\x1f", 1));
        }
    }
    return digest.result();
}

// Looks every half millisecond until `holds` is true; false when a minute passes first.
bool waitUntil(const std::function<bool()>& holds) {
    QElapsedTimer waited;
    waited.start();
    while (!holds()) {
        if (waited.hasExpired(60000))
            return false;
        QThread::usleep(500);
    }
    return true;
}

// Turns a new book into one as the first release wrote it: five plain indexes, version 1.
void makeFirstLayout(const QString& path, const QString& password = {}) {
    const auto db = store::Database::open(path, password);
    for (const char* column : {"タイトル", "検索キー１", "検索キー２"})
        db->exec(QStringLiteral("DROP INDEX スケジュール帳_%1_NOCASE").arg(column));
    db->exec(QStringLiteral("DROP TABLE 取り込み元"));
    db->exec(QStringLiteral("PRAGMA user_version = 1"));
}

// The layout version of the book when the first window of the program shows.
class FirstWindowWatch : public QObject {
public:
    FirstWindowWatch(QString path, QString password)
        : path_(std::move(path)), password_(std::move(password)) {
        qApp->installEventFilter(this);
    }
    ~FirstWindowWatch() override { qApp->removeEventFilter(this); }
    qint64 versionSeen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !versionSeen && qobject_cast<S_MAIN*>(watched))
            versionSeen = version(path_, password_);
        return false;
    }

private:
    QString path_;
    QString password_;
};

} // namespace

class TestLayoutUpgrade : public QObject {
    Q_OBJECT

private slots:
    void testFirstLayoutIsUpgradedAtStartup_data() {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("plain") << false;
        QTest::newRow("encrypted") << true;
    }

    void testFirstLayoutIsUpgradedAtStartup() {
        QFETCH(bool, encrypted);
        AppDirFixture app(encrypted ? AppDirFixture::Database::Encrypted
                                    : AppDirFixture::Database::Plain);
        if (encrypted)
            app.setPasswordFlag(QStringLiteral("1"));
        const QVector<qint64> ids = fixtures::insertRecords(
            app.databasePath(), app.password(),
            {{QDate(2026, 5, 9), "Apple", "健康", "", "本文"}, {{}, "apple", "", "", ""}});
        makeFirstLayout(app.databasePath(), app.password());
        QCOMPARE(laterObjects(app.databasePath(), app.password()), 0);

        FirstWindowWatch watch(app.databasePath(), app.password());
        QCOMPARE(fixtures::startTypingPassword(app.executablePath(), app.password()),
                 StartResult::Running);
        QCOMPARE(watch.versionSeen, store::layout::CURRENT);
        QCOMPARE(laterObjects(app.databasePath(), app.password()), 4);
        QCOMPARE(fixtures::storedIds(app.databasePath(), app.password()), ids);
        // The copy taken at this start, once its check has ended, is the book as it was.
        AppDirFixture::closeAllWindows();
        QCOMPARE(version(app.backupCopyPath(), app.password()), 1);
        QCOMPARE(laterObjects(app.backupCopyPath(), app.password()), 0);
    }

    // The program started on a large first-layout book and killed at instants spread over
    // its upgrade, found by watching the book's rollback journal, which lives exactly as long
    // as the upgrade's transaction: before the upgrade writes, as soon as it writes, at
    // fractions of the time it takes, through its commit, and once it has ended. Every time
    // the book is at the old version with nothing added or at the new one with everything,
    // whole and with every entry as it was; both sides are seen.
    void testKilledUpgradeLeavesOldOrNewLayout() {
        QTemporaryDir root;
        const QString appDir = root.filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkpath(appDir));
        QVERIFY(QFile::copy(MIRTE_PROGRAM_PATH, appDir + "/mirte"));
        const QString original = root.filePath(QStringLiteral("first.mdb"));
        fixtures::createDatabase(original);
        {
            const auto db = store::Database::open(original, {});
            db->exec(
                QStringLiteral(
                    "INSERT INTO スケジュール帳 (日付, タイトル, 検索キー１, 検索キー２, "
                    "スケジュール) "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "SELECT CASE WHEN i % 7 THEN date('2026-01-01', '+' || (i % 400) || ' days') "
                    "END, 'タイトル' || i, 'キー' || (i % 997), 'K' || (i % 89), '本文' || i "
                    "FROM n")
                    .arg(200000));
        }
        makeFirstLayout(original);
        const QByteArray entries = entryDigest(original);
        const QString book = appDir + "/KDATA.mdb";
        const QByteArray journal = QFile::encodeName(book + "-journal");
        const auto journalExists = [&] { return ::access(journal.constData(), F_OK) == 0; };
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", root.path());
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");

        int old = 0;
        int upgraded = 0;
        // Starts the program on a fresh copy of the first-layout book, lets `waitForInstant`
        // choose the instant, kills it there and judges the book as the next start finds it.
        const auto judgeKilledRun = [&](const char* instant,
                                        const std::function<bool()>& waitForInstant) {
            QFile::remove(book);
            QFile::remove(QFile::decodeName(journal));
            QDir(appDir + "/Back Up").removeRecursively();
            QDir(root.filePath("config")).removeRecursively();
            QVERIFY(QFile::copy(original, book));
            QProcess mirte;
            mirte.setProcessEnvironment(environment);
            mirte.start(appDir + "/mirte", {});
            QVERIFY(mirte.waitForStarted());
            QVERIFY2(waitForInstant(), instant);
            mirte.kill();
            QVERIFY(mirte.waitForFinished());
            // A program that ended by itself was not killed during anything.
            QVERIFY2(mirte.exitStatus() == QProcess::CrashExit, instant);
            QCOMPARE(fixtures::integrityCheck(book, {}), QStringLiteral("ok"));
            const qint64 v = version(book);
            QVERIFY2(v == 1 || v == store::layout::CURRENT, instant);
            QCOMPARE(laterObjects(book), v == 1 ? 0 : 4);
            QVERIFY2(entryDigest(book) == entries, instant);
            ++(v == 1 ? old : upgraded);
        };
        // True when the run passed.
        const auto killedRun = [&](const char* instant, const std::function<bool()>& wait) {
            judgeKilledRun(instant, wait);
            return !QTest::currentTestFailed();
        };

        // Before the upgrade writes anything.
        QVERIFY(killedRun("at start", [] { return true; }));
        // As soon as its first page is written.
        QVERIFY(killedRun("journal appeared", [&] { return waitUntil(journalExists); }));
        // Once it has committed; this run also measures how long the transaction lasts.
        qint64 lasted = 0;
        QVERIFY(killedRun("journal removed", [&] {
            if (!waitUntil(journalExists))
                return false;
            QElapsedTimer transaction;
            transaction.start();
            const bool ended = waitUntil([&] { return !journalExists(); });
            lasted = transaction.elapsed();
            return ended;
        }));
        QCOMPARE(old, 2);
        QCOMPARE(upgraded, 1);
        // Instants through the transaction, more of them near its end, where it commits.
        for (const double share : {0.3, 0.6, 0.85, 0.95, 0.98, 1.0, 1.02, 1.1}) {
            QVERIFY(killedRun("during the upgrade", [&] {
                if (!waitUntil(journalExists))
                    return false;
                QThread::usleep(static_cast<unsigned long>(share * double(lasted) * 1000));
                return true;
            }));
        }
        qInfo("transaction of %lld ms; kills at the old version: %d, at the new one: %d", lasted,
              old, upgraded);
    }

    void testNewerBookIsRefusedByBothPrograms() {
        AppDirFixture app;
        fixtures::insertRecords(app.databasePath(), {}, {{QDate(2026, 5, 9), "予定"}});
        {
            const auto db = store::Database::open(app.databasePath(), {});
            db->exec(QStringLiteral("PRAGMA user_version = %1").arg(store::layout::CURRENT + 1));
        }
        const QByteArray before = fileBytes(app.databasePath());
        {
            MessageBoxScript boxes;
            boxes.expect(QString::fromUtf8(store::layout::NEWER_BOOK_TEXT), QMessageBox::Warning,
                         ui::APP_TITLE);
            QCOMPARE(Main(app.executablePath()), StartResult::Ended);
            QVERIFY(boxes.verifyAllShown());
        }
        try {
            report::readEntries(app.databasePath(), {}, std::nullopt);
            QFAIL("the report program read a newer book");
        } catch (const store::StoreError& error) {
            QCOMPARE(error.cause(), store::StoreError::Cause::NewerLayout);
            QVERIFY(report::cannotReadText(app.databasePath(), error)
                        .contains(QString::fromUtf8(store::layout::NEWER_BOOK_TEXT)));
        }
        QCOMPARE(fileBytes(app.databasePath()), before);
    }

    void testReportProgramReadsFirstLayoutAsItIs() {
        AppDirFixture app;
        fixtures::insertRecords(app.databasePath(), {},
                                {{QDate(2026, 5, 9), "予定", "鍵", "", "本文"}});
        makeFirstLayout(app.databasePath());
        const QByteArray before = fileBytes(app.databasePath());
        const QVector<report::ScheduleEntry> entries =
            report::readEntries(app.databasePath(), {}, std::nullopt);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].title, QStringLiteral("予定"));
        QCOMPARE(fileBytes(app.databasePath()), before);
    }
};

QTEST_MAIN(TestLayoutUpgrade)
#include "test_layout_upgrade.moc"
