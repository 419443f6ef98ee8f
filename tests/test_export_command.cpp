// `mirte --export` run as a nightly script runs it: the program in an application directory
// of its own beside a real encrypted schedule book, the password on standard input. What it
// writes is what the report program's export writes from the same records; whatever stops it
// ends in a message, an exit code other than 0 and no file.
#include "AppDirFixture.h"
#include "EntryExport.h"
#include "ScheduleEntries.h"
#include "StoreFixtures.h"
#include "app/InstanceLock.h"
#include "store/Database.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used both to create and read the book directly and, as UTF-8 followed by a newline, as the
// program's standard input; the export tests also check that it never appears in the program's
// output.
const QString password = QStringLiteral("夜の鍵");

// A run that times out returns this default, with exitCode -1 and empty output, so any check
// against 0, 1 or 2 fails instead of hanging.
struct Run {
    int exitCode = -1;
    QString output;
};

// The file without its DTSTAMP lines, which name the moment of writing.
QByteArray withoutStamps(const QByteArray& bytes) {
    // A CRLF line keeps its carriage return at its own end, so the next line still starts with
    // "DTSTAMP:"; joining with '\n' puts every other byte back, so the two files can differ only
    // outside the stamps.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("DTSTAMP:"); });
    return lines.join('\n');
}

} // namespace

// Each test starts the copied program as a separate process; the book is created once in
// initTestCase and is only read afterwards.
class TestExportCommand : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // The application directory, whose name has a space and non-ASCII letters; the program and the
    // book sit side by side in it.
    QString dir_;
    QString book_;

    // HOME and XDG_CONFIG_HOME point into the temporary root so the program finds no settings
    // outside it. Stdout and stderr are merged, so the checked text holds both. Closing the write
    // channel after the input gives the program end of input, which the "no password given" row
    // needs with its empty input.
    Run run(const QStringList& arguments, const QByteArray& input) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", root_.path());
        environment.insert("XDG_CONFIG_HOME", root_.filePath("config"));
        environment.insert("LANG", "C.UTF-8");
        QProcess mirte;
        mirte.setProcessEnvironment(environment);
        mirte.setProcessChannelMode(QProcess::MergedChannels);
        mirte.start(dir_ + "/mirte", QStringList{"--export"} + arguments);
        mirte.write(input);
        mirte.closeWriteChannel();
        if (!mirte.waitForFinished(60000))
            return {};
        // A crash counts as -1, so it can never pass for one of the expected exit codes.
        return {mirte.exitStatus() == QProcess::NormalExit ? mirte.exitCode() : -1,
                QString::fromUtf8(mirte.readAll())};
    }

private slots:
    // Four records: a note with CRLF, a title starting with "=", a category with a comma, and one
    // with no date. The undated one is why iCalendar writes 3 of the 4.
    void initTestCase() {
        dir_ = root_.filePath("ミルテ app");
        QVERIFY(QDir().mkpath(dir_));
        QVERIFY(QFile::copy(MIRTE_PROGRAM_PATH, dir_ + "/mirte"));
        book_ = dir_ + "/KDATA.mdb";
        fixtures::createDatabase(book_, password);
        fixtures::insertRecords(
            book_, password,
            {{QDate(2026, 5, 9), "健康診断", "健康", "駅前クリニック", "朝食抜き\r\n保険証"},
             {QDate(2026, 5, 10), "=1+2", "仕事,会議", "", "本文"},
             {QDate(2026, 6, 1), "旅行", "", "", ""},
             {{}, "いつか", "", "", "駅前の本屋"}});
    }

    // Counts traced from the four records: 2026-05-10 to 2026-05-31 holds only the 5/10 record,
    // giving 1; from 2026-05-10 on gives 5/10 and 6/1, giving 2, so the undated record is not in a
    // day range.
    void testWritesWhatTheReportProgramWrites_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        QTest::newRow("CSV") << "csv" << QStringList{} << "4件の予定を書き出しました。";
        QTest::newRow("CSV as stored")
            << "csv" << QStringList{"--as-stored"} << "4件の予定を書き出しました。";
        QTest::newRow("iCalendar")
            << "ics" << QStringList{}
            << "3件の予定を書き出しました。\n『%1』\n日付のない予定1件は、iCalendarには書き出"
               "せないため除きました。";
        QTest::newRow("text") << "text" << QStringList{} << "4件の予定を書き出しました。";
        QTest::newRow("days within a range")
            << "text" << QStringList{"--from", "2026-05-10", "--to", "2026-05-31"}
            << "1件の予定を書き出しました。";
        QTest::newRow("days from one day on")
            << "csv" << QStringList{"--from", "2026-05-10"} << "2件の予定を書き出しました。";
    }
    void testWritesWhatTheReportProgramWrites() {
        QFETCH(QString, format);
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        QTemporaryDir out;
        const QString path = out.filePath("予定." + format);
        const Run result = run(QStringList{format, path} + options, password.toUtf8() + "\n");
        QCOMPARE(result.exitCode, 0);
        // Only the iCalendar message has %1, which takes the output path.
        QVERIFY2(result.output.contains(said.contains("%1") ? said.arg(path) : said),
                 qPrintable(result.output));
        QVERIFY(!result.output.contains(password));

        // The report program's export of the same records.
        report::ExportOptions expectedOptions;
        // Any format other than "csv" or "ics" maps to Text, which the data rows only reach with
        // "text".
        expectedOptions.format = format == "csv"   ? report::ExportFormat::Csv
                                 : format == "ics" ? report::ExportFormat::Calendar
                                                   : report::ExportFormat::Text;
        expectedOptions.guardFormulas = !options.contains("--as-stored");
        std::optional<report::DayRange> days;
        // options.value(1) and value(3) are the dates only because every row lists "--from X"
        // before "--to Y". Without --to, the range ends at 9999-12-31.
        if (options.contains("--from"))
            days = report::DayRange{QDate::fromString(options.value(1), Qt::ISODate),
                                    options.contains("--to")
                                        ? QDate::fromString(options.value(3), Qt::ISODate)
                                        : QDate(9999, 12, 31)};
        const QString expectedPath = out.filePath("expected");
        QVERIFY(report::exportEntries(report::readEntries(book_, password, days), expectedPath,
                                      expectedOptions)
                    .written);
        QCOMPARE(withoutStamps(fileBytes(path)), withoutStamps(fileBytes(expectedPath)));
    }

    // Exit code 2 marks a usage error (unknown format, missing file name, bad date form); 1 marks
    // a password or writing failure.
    void testRefusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QByteArray right = password.toUtf8() + "\n";
        QTest::newRow("wrong password")
            << QStringList{"csv", "OUT"} << QByteArray("違う鍵\n") << 1 << "パスワードが違います。";
        QTest::newRow("no password given")
            << QStringList{"csv", "OUT"} << QByteArray() << 1
            << "パスワードが得られなかったため、書き出しませんでした。";
        QTest::newRow("unknown format")
            << QStringList{"pdf", "OUT"} << right << 2 << "使い方: mirte --export";
        QTest::newRow("no file named") << QStringList{"csv"} << right << 2 << "使い方:";
        QTest::newRow("date not in YYYY-MM-DD")
            << QStringList{"csv", "OUT", "--from", "2026/05/01"} << right << 2 << "使い方:";
        QTest::newRow("folder that does not exist")
            << QStringList{"csv", "なし/OUT"} << right << 1 << "ファイルを書き出せませんでした。";
    }
    void testRefusals() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QTemporaryDir out;
        // In "なし/OUT" the replacement gives a path under a folder named なし that does not exist.
        arguments.replaceInStrings("OUT", out.filePath("予定.csv"));
        const Run result = run(arguments, input);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.output.contains(said), qPrintable(result.output));
        // An empty output directory shows that no file, not even a partial one, was left behind.
        QVERIFY(QDir(out.path()).isEmpty());
    }

    // Reading is fine while the program runs; the password window, which holds the book for
    // itself alone, keeps the export out until it closes.
    void testWhileTheProgramRuns() {
        QTemporaryDir out;
        const QString path = out.filePath("予定.txt");
        // The lock taken here stands for a running program; the export below must still succeed
        // while it is held.
        app::InstanceLock running(dir_);
        QVERIFY(running.acquired());
        QCOMPARE(run({"text", path}, password.toUtf8() + "\n").exitCode, 0);
        // Removing the file makes the later check that no file was written meaningful.
        QVERIFY(QFile::remove(path));

        {
            const auto held = store::Database::open(book_, password, {.exclusive = true});
            const Run result = run({"text", path}, password.toUtf8() + "\n");
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.output.contains("パスワードの変更に使われているため"),
                     qPrintable(result.output));
            QVERIFY(!QFile::exists(path));
        }
        // Once the exclusive handle goes out of scope, the same export works again.
        QCOMPARE(run({"text", path}, password.toUtf8() + "\n").exitCode, 0);
    }
};

QTEST_MAIN(TestExportCommand)
#include "test_export_command.moc"
