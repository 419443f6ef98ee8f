// Processes killed at any instant lose no committed record and leave no torn file.
//
// A child process saves, adds and deletes records through a data connection and reports each
// step it committed; it is killed with SIGKILL at random instants. After every kill the file
// must open and pass the integrity check, hold every step the child reported, and hold nothing
// else but, at most, the one step under way, whole. The start-up backup copy is killed the same
// way: the copy is always the previous one or the new one, byte for byte.
//
// RECORD_CHANGE_KILLS and BACKUP_COPY_KILLS set the number of kills (70 per file kind and 20).
#include "AppDirFixture.h"
#include "RecordGenerations.h"
#include "StoreFixtures.h"

#include "app/BackupCopy.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace {

int killsFromEnvironment(const char* name, int byDefault) {
    const int kills = qEnvironmentVariableIntValue(name);
    return kills > 0 ? kills : byDefault;
}

QString programPath(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
}

// Starts `program`, lets it run for `delay` and kills it; returns what it wrote.
QByteArray runAndKill(const QString& program, const QStringList& arguments,
                      std::chrono::microseconds delay) {
    QProcess child;
    child.start(program, arguments);
    if (!child.waitForStarted())
        return {};
    std::this_thread::sleep_for(delay);
    child.kill();
    child.waitForFinished();
    return child.readAllStandardOutput();
}

// When a child writes its first line and when its last: kills fall between half the first and
// the last, so that most of them hit the child at work rather than while it starts.
struct KillSpan {
    std::chrono::microseconds from{0};
    std::chrono::microseconds to{0};

    std::chrono::microseconds randomInstant() const {
        return std::chrono::microseconds(
            QRandomGenerator::global()->bounded(qint64(from.count()), qint64(to.count()) + 1));
    }
};

// Times `program` while it starts and writes `lines` lines.
KillSpan spanOfLines(const QString& program, const QStringList& arguments, int lines) {
    QProcess child;
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    KillSpan span;
    qsizetype seen = 0;
    while (seen < lines && child.waitForReadyRead(30000)) {
        seen += child.readAllStandardOutput().count('\n');
        if (span.from.count() == 0)
            span.from = std::chrono::microseconds(clock.nsecsElapsed() / 2000);
    }
    span.to = std::chrono::microseconds(clock.nsecsElapsed() / 1000);
    child.kill();
    child.waitForFinished();
    if (seen < lines)
        qWarning("%s wrote %lld lines only: %s", qPrintable(program), qlonglong(seen),
                 child.readAllStandardError().constData());
    return span;
}

QVector<QVariantList> allRecords(store::Database& db) {
    QVector<QVariantList> records;
    store::Statement select =
        db.prepare(QStringLiteral("SELECT ID, 日付, タイトル, 検索キー１, 検索キー２, スケジュール "
                                  "FROM スケジュール帳 ORDER BY ID"));
    while (select.step()) {
        QVariantList record;
        for (int i = 0; i < select.columnCount(); ++i)
            record.append(select.column(i));
        records.append(record);
    }
    return records;
}

QString integrityCheck(store::Database& db) {
    store::Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    return check.step() ? check.column(0).toString() : QString();
}

// What the file must hold, built from the steps the driver reported: each record by ID with
// the generation of its last save (0 for a record added and not saved since).
class ReportedSteps {
public:
    struct Step {
        QByteArray kind; // "save", "add" or "delete"
        qint64 id = 0;
        qint64 generation = 0;
    };

    std::map<qint64, qint64> records;
    // The step whose line came and whose "done" did not: it may or may not be in the file.
    std::optional<Step> underWay;
    qint64 lastGeneration = 0;
    int committedSteps = 0;
    // Steps under way at a kill that the file holds all the same.
    int stepsFoundDone = 0;

    void read(const QByteArray& output) {
        underWay.reset();
        // A line cut short by the kill is not a report.
        const QByteArray whole = output.left(output.lastIndexOf('\n') + 1);
        for (const QByteArray& line : whole.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words[0] == "done") {
                commit(words.value(1).toLongLong());
            } else if (words[0] == "save" || words[0] == "add" || words[0] == "delete") {
                underWay = Step{words[0], words.value(1).toLongLong(), words.value(2).toLongLong()};
                lastGeneration = std::max(lastGeneration, underWay->generation);
            }
        }
    }

    QVector<QVariantList> expectedRecords(const std::map<qint64, qint64>& model) const {
        QVector<QVariantList> expected;
        for (const auto& [id, generation] : model)
            expected.append(crash::storedValuesOf(id, generation));
        return expected;
    }

    // True when the file holds the reported records, or those with the step under way done
    // (which then counts as committed).
    bool matches(const QVector<QVariantList>& inFile) {
        if (inFile == expectedRecords(records))
            return true;
        if (!underWay)
            return false;
        std::map<qint64, qint64> withStep = records;
        if (underWay->kind == "save") {
            withStep[underWay->id] = underWay->generation;
        } else if (underWay->kind == "delete") {
            withStep.erase(underWay->id);
        } else {
            // The add's record has an ID the file gave it: a new one, with no values.
            for (const QVariantList& record : inFile) {
                const qint64 id = record.value(0).toLongLong();
                if (!records.count(id))
                    withStep[id] = 0;
            }
            if (withStep.size() != records.size() + 1)
                return false;
        }
        if (inFile != expectedRecords(withStep))
            return false;
        records = withStep;
        ++stepsFoundDone;
        return true;
    }

private:
    void commit(qint64 addedId) {
        if (!underWay)
            return;
        if (underWay->kind == "save")
            records[underWay->id] = underWay->generation;
        else if (underWay->kind == "add")
            records[addedId] = 0;
        else
            records.erase(underWay->id);
        underWay.reset();
        ++committedSteps;
    }
};

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void testKilledRecordChangesLoseNoCommittedStep_data();
    void testKilledRecordChangesLoseNoCommittedStep();
    void testKilledBackupCopyLeavesAWholeCopy();
};

void TestCrashSafety::testKilledRecordChangesLoseNoCommittedStep_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain file") << QString();
    QTest::newRow("encrypted file") << QStringLiteral("鍵;pwd='x\" AND");
}

void TestCrashSafety::testKilledRecordChangesLoseNoCommittedStep() {
    QFETCH(QString, password);
    const QString driver = programPath("record_change_driver");
    QVERIFY2(QFileInfo(driver).isExecutable(), qPrintable(driver));
    const int kills = killsFromEnvironment("RECORD_CHANGE_KILLS", 70);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KDATA.mdb"));
    fixtures::createDatabase(path, password);
    ReportedSteps steps;
    {
        QVector<fixtures::Record> first;
        for (qint64 generation = 1; generation <= 10; ++generation) {
            const crash::Content c = crash::contentOf(generation);
            first.append({c.date, c.title, c.key1, c.key2, c.text});
        }
        const QVector<qint64> ids = fixtures::insertRecords(path, password, first);
        for (int i = 0; i < ids.size(); ++i)
            steps.records[ids[i]] = i + 1;
        steps.lastGeneration = ids.size();
    }
    auto arguments = [&](int seed) {
        return QStringList{path, password, QString::number(steps.lastGeneration),
                           QString::number(seed)};
    };
    // The calibration run works on a copy, so that its steps need no checking.
    const QString calibration = dir.filePath(QStringLiteral("calibration.mdb"));
    QVERIFY(QFile::copy(path, calibration));
    QStringList calibrationArguments = arguments(0);
    calibrationArguments[0] = calibration;
    const auto span = spanOfLines(driver, calibrationArguments, 20);

    int killedInAStep = 0;
    qint64 recordsChecked = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const auto delay = span.randomInstant();
        const QByteArray output = runAndKill(driver, arguments(kill + 1), delay);
        steps.read(output);
        if (steps.underWay)
            ++killedInAStep;
        const std::optional<ReportedSteps::Step> underWay = steps.underWay;

        auto db = store::Database::open(path, password);
        QCOMPARE(integrityCheck(*db), QStringLiteral("ok"));
        const QVector<QVariantList> inFile = allRecords(*db);
        const qsizetype before = steps.records.size();
        QVERIFY2(steps.matches(inFile),
                 qPrintable(QStringLiteral("kill %1 after %2 µs: the file holds %3 records, "
                                           "%4 were reported; step under way: %5")
                                .arg(kill)
                                .arg(delay.count())
                                .arg(inFile.size())
                                .arg(before)
                                .arg(underWay ? QString::fromLatin1(underWay->kind)
                                              : QStringLiteral("none"))));
        recordsChecked += inFile.size();
    }
    qInfo("%d kills survived: %d in the middle of a step (%d of those steps found whole in the "
          "file, the others not at all); %d steps committed; %lld records checked",
          kills, killedInAStep, steps.stepsFoundDone, steps.committedSteps, recordsChecked);
}

void TestCrashSafety::testKilledBackupCopyLeavesAWholeCopy() {
    const QString driver = programPath("backup_copy_driver");
    QVERIFY2(QFileInfo(driver).isExecutable(), qPrintable(driver));
    const int kills = killsFromEnvironment("BACKUP_COPY_KILLS", 20);

    // Two databases of the same name and a few megabytes, each with records of its own.
    QTemporaryDir dir;
    QByteArray contents[2];
    QStringList databases;
    for (int which = 0; which < 2; ++which) {
        const QString folder = dir.filePath(QString::number(which));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/KDATA.mdb");
        fixtures::createDatabase(path);
        QVector<fixtures::Record> records;
        for (int i = 0; i < 300; ++i)
            records.append({QDate(2001, 1, 1).addDays(i),
                            QStringLiteral("控え%1").arg(which),
                            {},
                            {},
                            QString(3000, QChar(u'控')) + QString::number(i)});
        fixtures::insertRecords(path, {}, records);
        databases.append(path);
        contents[which] = fileBytes(path);
    }
    QVERIFY(contents[0] != contents[1]);
    const QString backupFolder = dir.filePath(QStringLiteral("Back Up"));
    QVERIFY(QDir().mkpath(backupFolder));
    const QString copy = backupFolder + QStringLiteral("/KDATA.mdb");
    app::refreshBackupCopy(databases[0], backupFolder);
    const QStringList arguments = databases + QStringList{backupFolder};
    const auto span = spanOfLines(driver, arguments, 6);

    int copiesOf[2] = {0, 0};
    for (int kill = 0; kill < kills; ++kill) {
        const auto delay = span.randomInstant();
        runAndKill(driver, arguments, delay);
        const QByteArray inCopy = fileBytes(copy);
        const int which = inCopy == contents[0] ? 0 : inCopy == contents[1] ? 1 : -1;
        QVERIFY2(which >= 0, qPrintable(QStringLiteral("kill %1 after %2 µs: the copy (%3 "
                                                       "bytes) is neither database")
                                            .arg(kill)
                                            .arg(delay.count())
                                            .arg(inCopy.size())));
        ++copiesOf[which];
        // Nothing else is left in the folder but, at most, the unfinished copy.
        for (const QString& name : QDir(backupFolder).entryList(QDir::Files))
            QVERIFY2(name == QStringLiteral("KDATA.mdb") ||
                         name == QStringLiteral("KDATA.mdb.copying"),
                     qPrintable(name));
    }
    // The copy is a database that opens and is whole.
    QCOMPARE(integrityCheck(*store::Database::open(copy, {})), QStringLiteral("ok"));
    qInfo("%d kills survived: the copy held the first database %d times, the second %d times",
          kills, copiesOf[0], copiesOf[1]);
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
