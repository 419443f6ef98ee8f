// The report program's exports, each read back: the CSV file by Python's csv module (UTF-8
// with a byte order mark, and CP932), the iCalendar file by libical's parser, the text file as
// text; and an export that cannot be finished (a full disk, a read-only folder, a cancel)
// leaves no file, or the earlier one untouched, and says why.
#include "AppDirFixture.h"
#include "CalendarExport.h"
#include "EntryExport.h"
#include "store/Dates.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <libical/ical.h>
#include <sys/resource.h>

namespace {

const QString longText = QStringLiteral("長い本文。").repeated(40) + QStringLiteral("\r\n終わり");

QVector<report::ScheduleEntry> sampleEntries() {
    return {
        {7, QDate(2026, 3, 1), "会議, 第2回", "営業", "東京", "一行目\r\n二行目「\"引用\"」"},
        {3, {}, "日付なし", "", "", "いつか"},
        {12, QDate(1999, 12, 31), "年越し", "家族", "", longText},
        {20, QDate(2026, 3, 2), "", "", "", ""},
    };
}

// The rows of a CSV file as Python's csv module reads them.
QList<QStringList> csvRows(const QString& path, const QString& encoding) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    QProcess p;
    p.start(python, {"-c",
                     "import csv, json, sys\n"
                     "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                     "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                     path, encoding});
    p.waitForFinished(30000);
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        rows.append(row.toVariant().toStringList());
    return rows;
}

QStringList csvFields(const report::ScheduleEntry& e) {
    return {QString::number(e.id),
            e.date.isValid() ? store::dates::shortText(e.date) : QString(),
            e.title,
            e.key1,
            e.key2,
            e.text};
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

struct Event {
    QString uid;
    QDate day;
    bool allDay = false;
    QString summary;
    QString description;
    QStringList categories;
};

QList<Event> parsedEvents(const QByteArray& ics) {
    QList<Event> events;
    icalcomponent* calendar = icalparser_parse_string(ics.constData());
    if (!calendar)
        return events;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        Event event;
        event.uid = QString::fromUtf8(icalcomponent_get_uid(e));
        const icaltimetype start = icalcomponent_get_dtstart(e);
        event.day = QDate(start.year, start.month, start.day);
        event.allDay = start.is_date;
        event.summary = QString::fromUtf8(icalcomponent_get_summary(e));
        if (const char* d = icalcomponent_get_description(e))
            event.description = QString::fromUtf8(d);
        for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_CATEGORIES_PROPERTY); p;
             p = icalcomponent_get_next_property(e, ICAL_CATEGORIES_PROPERTY))
            event.categories.append(QString::fromUtf8(icalproperty_get_categories(p)));
        events.append(event);
    }
    icalcomponent_free(calendar);
    return events;
}

// Runs `work` with files limited to `bytes`, as on a disk that is full beyond them.
void withFileSizeLimit(rlim_t bytes, const std::function<void()>& work) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    work();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void testCsvReadBack_data() {
        QTest::addColumn<bool>("cp932");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8 with a byte order mark") << false << "utf-8";
        QTest::newRow("CP932") << true << "cp932";
    }
    void testCsvReadBack() {
        QFETCH(bool, cp932);
        QFETCH(QString, encoding);
        QVector<report::ScheduleEntry> entries = sampleEntries();
        entries.append({30, QDate(2026, 4, 1), "①～髙", "", "", "寿司🍣"});
        const QString path = dir_.filePath(QStringLiteral("一覧.csv"));
        const report::ExportOutcome outcome =
            report::exportEntries(entries, path, {report::ExportFormat::Csv, cp932});
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(outcome.exported, entries.size());
        QCOMPARE(outcome.leftOut, 0);
        // Only the emoji has no code in CP932.
        QCOMPARE(outcome.unencodable, cp932);

        const QByteArray bytes = fileBytes(path);
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), !cp932);
        const QByteArray header = cp932 ? QStringEncoder("windows-31j")
                                              .encode(QStringLiteral("ID,日付,タイトル,検索キー１"))
                                        : QStringLiteral("ID,日付,タイトル,検索キー１").toUtf8();
        QVERIFY(bytes.contains(header));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));

        const QList<QStringList> rows =
            csvRows(path, cp932 ? encoding : QStringLiteral("utf-8-sig"));
        if (rows.isEmpty())
            QSKIP("python3 is missing (scripts/install-deps installs it)");
        QCOMPARE(rows.size(), entries.size() + 1);
        QCOMPARE(rows[0], QStringList({"ID", "日付", "タイトル", "検索キー１", "検索キー２",
                                       "スケジュール"}));
        for (int i = 0; i < entries.size() - 1; ++i)
            QCOMPARE(rows[i + 1], csvFields(entries[i]));
        QCOMPARE(rows.last()[2], QStringLiteral("①～髙"));
        QCOMPARE(rows.last()[5], cp932 ? QStringLiteral("寿司?") : QStringLiteral("寿司🍣"));
    }

    void testCalendarReadBack() {
        const QString path = dir_.filePath(QStringLiteral("予定.ics"));
        const QVector<report::ScheduleEntry> entries = sampleEntries();
        const report::ExportOutcome outcome =
            report::exportEntries(entries, path, {report::ExportFormat::Calendar});
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(outcome.exported, 3);
        QCOMPARE(outcome.leftOut, 1); // the record without a date

        const QByteArray ics = fileBytes(path);
        QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(ics.endsWith("END:VCALENDAR\r\n"));
        QVERIFY(ics.contains("DTSTART;VALUE=DATE:20260301\r\n"));
        // Every line ends in CR LF and none is longer than 75 octets: the long text is folded.
        const QList<QByteArray> lines = ics.split('\n');
        for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(line.endsWith('\r'), line.constData());
            QVERIFY2(line.size() - 1 <= 75, line.constData());
        }
        QVERIFY(ics.contains("\r\n "));

        const QList<Event> events = parsedEvents(ics);
        QCOMPARE(events.size(), 3);
        const Event& meeting = events[0];
        QCOMPARE(meeting.uid, report::calendarUid(7));
        QCOMPARE(meeting.day, QDate(2026, 3, 1));
        QVERIFY(meeting.allDay);
        QCOMPARE(meeting.summary, QStringLiteral("会議, 第2回"));
        QCOMPARE(meeting.description, QStringLiteral("一行目\n二行目「\"引用\"」"));
        QCOMPARE(meeting.categories, QStringList({"営業", "東京"}));
        const Event& newYear = events[1];
        QCOMPARE(newYear.day, QDate(1999, 12, 31));
        QCOMPARE(newYear.description, QString(longText).replace("\r\n", "\n"));
        QCOMPARE(newYear.categories, QStringList({"家族"}));
        QCOMPARE(events[2].uid, report::calendarUid(20));
        QCOMPARE(events[2].summary, QString());
        QVERIFY(events[2].categories.isEmpty());

        // The same record keeps its UID in a later export.
        QVERIFY(
            report::exportEntries({entries[0]}, path, {report::ExportFormat::Calendar}).written);
        QCOMPARE(parsedEvents(fileBytes(path)).value(0).uid, report::calendarUid(7));
    }

    void testTextReadBack() {
        const QString path = dir_.filePath(QStringLiteral("予定.txt"));
        const report::ExportOutcome outcome =
            report::exportEntries(sampleEntries(), path, {report::ExportFormat::Text});
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(outcome.exported, 4);
        const QString text = QString::fromUtf8(fileBytes(path));
        const QStringList blocks = text.split(QStringLiteral("────────────────────\r\n"));
        QCOMPARE(blocks.size(), 5);
        QCOMPARE(blocks[0], QStringLiteral("2026年3月1日（日）\r\nタイトル：会議, 第2回\r\n"
                                           "検索キー１：営業　検索キー２：東京\r\n"
                                           "一行目\r\n二行目「\"引用\"」\r\n"));
        QVERIFY(blocks[1].startsWith(QStringLiteral("日付なし\r\n")));
        QCOMPARE(blocks[3], QStringLiteral("2026年3月2日（月）\r\nタイトル：－\r\n"
                                           "検索キー１：－　検索キー２：－\r\n（本文なし）\r\n"));
        QCOMPARE(blocks[4], QString());
    }

    void testUnfinishedExportLeavesNoFile_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("full disk") << "full";
        QTest::newRow("read-only file system") << "read-only";
        QTest::newRow("folder that does not exist") << "missing";
        QTest::newRow("cancelled") << "cancelled";
    }
    void testUnfinishedExportLeavesNoFile() {
        QFETCH(QString, situation);
        QTemporaryDir folder;
        QVector<report::ScheduleEntry> many;
        for (int i = 1; i <= 3000; ++i)
            many.append({i, QDate(2026, 1, 1).addDays(i % 365), "予定", "鍵", "", longText});

        QString path = folder.filePath(QStringLiteral("一覧.csv"));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
        earlier.close();

        report::ExportOutcome outcome;
        report::WorkProgress progress;
        const auto run = [&] {
            outcome = report::exportEntries(many, path, {report::ExportFormat::Csv}, &progress);
        };
        if (situation == "full") {
            withFileSizeLimit(64 * 1024, run);
        } else if (situation == "read-only") {
            path = QStringLiteral("/proc/一覧.csv"); // read-only even for the superuser
            run();
        } else if (situation == "missing") {
            path = folder.filePath(QStringLiteral("なし/一覧.csv"));
            run();
        } else {
            progress.cancelled = true;
            run();
            QVERIFY(outcome.cancelled);
        }
        QVERIFY(!outcome.written);
        if (situation != "cancelled")
            QVERIFY(!outcome.error.isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("/proc/一覧.csv")));
        // The earlier file is untouched and nothing else was left in the folder.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("一覧.csv")});
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("一覧.csv"))),
                 QByteArray("earlier export"));
    }
};

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
