// A password change killed at any instant: a child process changes the password of a database
// between no password and two others, over and over, and is killed at random instants. After
// every kill the file must open with the old or the new password of the change under way,
// hold every record and pass the integrity check.
//
// The backup copies are killed the same way while they are brought to a new password: each one
// opens with one of the two passwords and holds its records, and once a start has finished
// what the kill cut short, all of them open with the same one.
//
// PASSWORD_CHANGE_KILLS sets the number of kills (40 by default; 15 for the backup copies).
#include "StoreFixtures.h"

#include "store/BackupFolder.h"
#include "store/Database.h"
#include "store/FileCommit.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <optional>
#include <thread>

namespace {

const QStringList passwords{QString(), QStringLiteral("古い;pwd='x\""), QStringLiteral("新しい")};

QString driverPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/password_change_driver");
}

// Every record in ID order, read through one handle.
QVector<QVariantList> allRecords(store::Database& db) {
    QVector<QVariantList> records;
    store::Statement select =
        db.prepare(QStringLiteral("SELECT * FROM スケジュール帳 ORDER BY ID"));
    while (select.step()) {
        QVariantList record;
        for (int i = 0; i < select.columnCount(); ++i)
            record.append(select.column(i));
        records.append(record);
    }
    return records;
}

std::unique_ptr<store::Database> openWith(const QString& path, const QString& password) {
    try {
        return store::Database::open(path, password);
    } catch (const store::StoreError&) {
        return nullptr;
    }
}

// The passwords of the change under way, from the driver's last line; the file's password
// alone when it was killed before its first change.
QList<int> passwordsOfTheChange(const QByteArray& output, int before) {
    const QList<QByteArray> lines = output.trimmed().split('\n');
    const QList<QByteArray> last = lines.last().split(' ');
    if (last.size() != 3 || last[0] != "change")
        return {before};
    return {last[1].toInt(), last[2].toInt()};
}

bool hasLeftovers(const QString& dir) {
    return !QDir(dir).entryList({QStringLiteral("KDATA.mdb.newkey-*")}, QDir::Files).isEmpty();
}

} // namespace

class TestPasswordCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void testKilledChangeLeavesAWholeFile();
    void testKilledChangeOfTheBackupsLeavesEveryCopyWhole();
};

void TestPasswordCrashSafety::testKilledChangeLeavesAWholeFile() {
    QVERIFY2(QFileInfo(driverPath()).isExecutable(), qPrintable(driverPath()));
    const int kills = qEnvironmentVariableIntValue("PASSWORD_CHANGE_KILLS") > 0
                          ? qEnvironmentVariableIntValue("PASSWORD_CHANGE_KILLS")
                          : 40;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KDATA.mdb"));
    fixtures::createDatabase(path);
    // Enough records that a change takes a while to copy them.
    QVector<fixtures::Record> records;
    for (int i = 0; i < 400; ++i)
        records.append({QDate(2000, 1, 1).addDays(i),
                        QStringLiteral("予定%1").arg(i),
                        QStringLiteral("鍵"),
                        {},
                        QString(600, QChar(u'記')) + QString::number(i)});
    fixtures::insertRecords(path, {}, records);
    const QVector<QVariantList> expected = allRecords(*store::Database::open(path, {}));

    // How long the driver takes to start and to make one change, to spread the kills over
    // its start and a few changes.
    int current = 0;
    qint64 spanMicroseconds = 0;
    {
        QProcess driver;
        QElapsedTimer clock;
        clock.start();
        driver.start(driverPath(), QStringList{path, QString::number(current)} + passwords);
        while (driver.readAllStandardOutput().count('\n') < 1 && driver.waitForReadyRead()) {
        }
        int changes = 0;
        while (changes < 4 && driver.waitForReadyRead())
            changes += int(driver.readAllStandardOutput().count('\n'));
        spanMicroseconds = clock.nsecsElapsed() / 1000;
        driver.kill();
        driver.waitForFinished();
        QVERIFY2(changes >= 4, driver.readAllStandardError().constData());
        current = -1;
        for (int i = 0; i < passwords.size() && current < 0; ++i)
            if (openWith(path, passwords[i]))
                current = i;
        QVERIFY(current >= 0);
    }

    int killedMidChange = 0;
    int passwordChanged = 0;
    for (int kill = 0; kill < kills; ++kill) {
        QProcess driver;
        driver.start(driverPath(), QStringList{path, QString::number(current)} + passwords);
        QVERIFY(driver.waitForStarted());
        const qint64 delay = QRandomGenerator::global()->bounded(spanMicroseconds);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        driver.kill();
        QVERIFY(driver.waitForFinished());
        const QByteArray output = driver.readAllStandardOutput();
        if (hasLeftovers(dir.path()))
            ++killedMidChange;

        const QList<int> candidates = passwordsOfTheChange(output, current);
        std::optional<int> opened;
        for (int candidate : candidates) {
            if (auto db = openWith(path, passwords[candidate])) {
                store::Statement check = db->prepare(QStringLiteral("PRAGMA integrity_check"));
                QVERIFY(check.step());
                QCOMPARE(check.column(0).toString(), QStringLiteral("ok"));
                QVERIFY2(allRecords(*db) == expected,
                         qPrintable(QStringLiteral("kill %1").arg(kill)));
                opened = candidate;
                break;
            }
        }
        QVERIFY2(opened, qPrintable(QStringLiteral("kill %1 after %2 µs: the file opens with "
                                                   "neither password of the change")
                                        .arg(kill)
                                        .arg(delay)));
        if (*opened != current)
            ++passwordChanged;
        current = *opened;
    }
    qInfo("%d kills: %d in the middle of a change, %d after the password had changed", kills,
          killedMidChange, passwordChanged);
    // Leftovers go at the next start; nothing else is left beside the file.
    store::removePasswordChangeLeftovers(path);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QVERIFY2(files == QStringList{QStringLiteral("KDATA.mdb")} ||
                 files == (QStringList{QStringLiteral("KDATA.mdb"),
                                       QStringLiteral("KDATA.mdb-journal")}),
             qPrintable(files.join(QLatin1Char(' '))));
}

void TestPasswordCrashSafety::testKilledChangeOfTheBackupsLeavesEveryCopyWhole() {
    const QString driver =
        QCoreApplication::applicationDirPath() + QStringLiteral("/backup_password_driver");
    QVERIFY2(QFileInfo(driver).isExecutable(), qPrintable(driver));
    const int kills = qEnvironmentVariableIntValue("PASSWORD_CHANGE_KILLS") > 0
                          ? qEnvironmentVariableIntValue("PASSWORD_CHANGE_KILLS")
                          : 15;
    // Three copies of different sizes in a backup folder, without a password at first.
    QTemporaryDir dir;
    store::BackupFolder backups(dir.path());
    QMap<QString, QVector<QVariantList>> expected;
    for (int copy = 0; copy < 3; ++copy) {
        const QString path =
            dir.filePath(copy == 0 ? QStringLiteral("KDATA.mdb")
                                   : QStringLiteral("KDATA-2026120%1-090000.mdb").arg(copy));
        fixtures::createDatabase(path);
        QVector<fixtures::Record> records;
        for (int i = 0; i < 100 * (copy + 1); ++i)
            records.append({QDate(2000, 1, 1).addDays(i),
                            QStringLiteral("控え%1").arg(copy),
                            {},
                            {},
                            QString(500, QChar(u'記'))});
        fixtures::insertRecords(path, {}, records);
        expected[path] = allRecords(*store::Database::open(path, {}));
    }
    const QStringList pair{QString(), passwords[2]};

    // One round of the driver, to spread the kills over its start and a few rounds.
    qint64 span = 0;
    {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        child.start(driver, QStringList{dir.path()} + pair);
        int rounds = 0;
        while (rounds < 2 && child.waitForReadyRead(60000))
            rounds += int(child.readAllStandardOutput().count('\n'));
        span = clock.nsecsElapsed() / 1000;
        child.kill();
        child.waitForFinished();
        QCOMPARE(rounds, 2);
    }
    for (int kill = 0; kill < kills; ++kill) {
        QProcess child;
        child.start(driver, QStringList{dir.path()} + pair);
        QVERIFY(child.waitForStarted());
        const qint64 delay = QRandomGenerator::global()->bounded(span);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        child.kill();
        child.waitForFinished();
        QCOMPARE(backups.goodCopies().size(), 3);
        for (const QString& path : backups.goodCopies()) {
            std::unique_ptr<store::Database> db = openWith(path, pair[0]);
            if (!db)
                db = openWith(path, pair[1]);
            QVERIFY2(db, qPrintable(QStringLiteral("kill %1 after %2 µs: %3 opens with neither "
                                                   "password")
                                        .arg(kill)
                                        .arg(delay)
                                        .arg(path)));
            store::Statement check = db->prepare(QStringLiteral("PRAGMA integrity_check"));
            QVERIFY(check.step());
            QCOMPARE(check.column(0).toString(), QStringLiteral("ok"));
            QVERIFY2(allRecords(*db) == expected[path], qPrintable(path));
        }
        // What the next start does: the change is then made for every copy, or for none.
        store::finishInterruptedCommit(store::commitMarkerIn(dir.path()), {dir.path()});
        QSet<int> passwordsNow;
        for (const QString& path : backups.goodCopies())
            passwordsNow.insert(openWith(path, pair[0]) ? 0 : 1);
        QVERIFY2(passwordsNow.size() == 1,
                 qPrintable(QStringLiteral("kill %1 after %2 µs: the copies are on both "
                                           "passwords after the start")
                                .arg(kill)
                                .arg(delay)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }
}

QTEST_GUILESS_MAIN(TestPasswordCrashSafety)
#include "test_password_crash_safety.moc"
