// The report program's exports, each read back: the CSV file by Python's csv module (UTF-8
// with a byte order mark, and CP932), the iCalendar file by libical's parser, the text file as
// text; and an export that cannot be finished (a full disk, a read-only folder, a cancel)
// leaves no file, or the earlier one untouched, and says why. Texts a spreadsheet would run as
// formulas are guarded unless asked otherwise; characters a format cannot carry are replaced
// and counted.
#include "AppDirFixture.h"
#include "CalendarExport.h"
#include "CsvRows.h"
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
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

using fixtures::csvRows;

// The phrase is 5 characters, so 40 repeats make 200 characters, 600 bytes in UTF-8, followed by
// CR LF and three more; far past 75 octets, so the iCalendar description must be folded, and the
// inner CR LF tests line ends inside a value.
const QString longText = QStringLiteral("長い本文。").repeated(40) + QStringLiteral("\r\n終わり");

// Fields run id, date, title, key1, key2, text: a comma, quotes and CR LF in one record, no date
// in the second (left out of iCalendar), a long text, and every text empty in the last.
QVector<report::ScheduleEntry> sampleEntries() {
    return {
        {7, QDate(2026, 3, 1), "会議, 第2回", "営業", "東京", "一行目\r\n二行目「\"引用\"」"},
        {3, {}, "日付なし", "", "", "いつか"},
        {12, QDate(1999, 12, 31), "年越し", "家族", "", longText},
        {20, QDate(2026, 3, 2), "", "", "", ""},
    };
}

// The six fields a CSV row must read back as, in header order; a missing date gives an empty
// field, and a valid one the shortText form, e.g. 2026-05-09 as "2026/05/09" in testFormulaTexts.
QStringList csvFields(const report::ScheduleEntry& e) {
    return {QString::number(e.id),
            e.date.isValid() ? store::dates::shortText(e.date) : QString(),
            e.title,
            e.key1,
            e.key2,
            e.text};
}

// Hidden files are listed too, so a leftover dot-file from an unfinished export would still fail
// the single-file check.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The parts of one VEVENT the tests compare; categories come from categoriesPerEvent, paired by
// position, not from libical.
struct Event {
    QString uid;
    QDate day;
    bool allDay = false;
    QString summary;
    QString description;
    QStringList categories;
};

// The categories of each event as RFC 5545 reads them: lines unfolded, values split at commas
// that no backslash escapes, escapes undone. (libical joins a list value back into one text.)
QList<QStringList> categoriesPerEvent(const QByteArray& ics) {
    QList<QStringList> events;
    // A fold is CR LF plus one space, so deleting that sequence unfolds; splitting at LF leaves
    // each line's CR, which chopped(1) drops below.
    for (const QByteArray& line : QByteArray(ics).replace("\r\n ", "").split('\n')) {
        if (line.startsWith("BEGIN:VEVENT"))
            events.append(QStringList());
        // A CATEGORIES line before any VEVENT is ignored; a second one in the same event appends
        // to the same list.
        if (!line.startsWith("CATEGORIES:") || events.isEmpty())
            continue;
        // mid(11) skips the 11 characters of "CATEGORIES:".
        const QString value = QString::fromUtf8(line.mid(11).chopped(1));
        QString category;
        for (qsizetype i = 0; i < value.size(); ++i) {
            // "\n" or "\N" becomes a line break, any other escaped character is kept as itself;
            // for key "a\,b;c" the file holds a\\\,b\;c, read back here as a\,b;c with no split.
            if (value[i] == '\\' && i + 1 < value.size()) {
                const QChar escaped = value[++i];
                category += escaped == 'n' || escaped == 'N' ? QChar('\n') : escaped;
            } else if (value[i] == ',') {
                events.last().append(category);
                category.clear();
            } else {
                category += value[i];
            }
        }
        // The text after the last comma closes the list, so even an empty value yields one empty
        // category; an event with an empty list had no CATEGORIES line.
        events.last().append(category);
    }
    return events;
}

QList<Event> parsedEvents(const QByteArray& ics) {
    QList<Event> events;
    // A text libical cannot parse gives null and an empty list, which the size checks then reject.
    icalcomponent* calendar = icalparser_parse_string(ics.constData());
    if (!calendar)
        return events;
    for (icalcomponent* e = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        Event event;
        event.uid = QString::fromUtf8(icalcomponent_get_uid(e));
        const icaltimetype start = icalcomponent_get_dtstart(e);
        // DTSTART with VALUE=DATE sets is_date, which is how allDay is read.
        event.day = QDate(start.year, start.month, start.day);
        event.allDay = start.is_date;
        event.summary = QString::fromUtf8(icalcomponent_get_summary(e));
        // A missing DESCRIPTION leaves the description empty.
        if (const char* d = icalcomponent_get_description(e))
            event.description = QString::fromUtf8(d);
        events.append(event);
    }
    // Every text was copied into a QString above, so the parsed tree can be freed before
    // returning.
    icalcomponent_free(calendar);
    const QList<QStringList> categories = categoriesPerEvent(ics);
    for (qsizetype i = 0; i < events.size(); ++i)
        events[i].categories = categories.value(i);
    return events;
}

// A file system of `bytes` mounted on `folder` for as long as it lives; only the superuser
// may mount one, elsewhere mounted() is false.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& folder, qint64 bytes) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        // The size option caps tmpfs at `bytes`; mount returns 0 only on success, else mounted_
        // stays false and the test skips.
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallFileSystem() {
        // MNT_DETACH detaches the mount even if something in it is still open.
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// Runs `work` with files limited to `bytes`, as on a disk that is full beyond them.
void withFileSizeLimit(rlim_t bytes, const std::function<void()>& work) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the
    // write instead fails with EFBIG, as on a full disk.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set back
    // afterwards.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
    work();
    // Limit and handler are restored after `work`, so later tests write without a cap.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace

// dir_ lives as long as the test object; read-back tests write into it by fixed names, each export
// replacing the file.
class TestReportExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void testCsvReadBack_data() {
        QTest::addColumn<bool>("cp932");
        // The Python codec name csvRows reads the CP932 file with.
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8 with a byte order mark") << false << "utf-8";
        QTest::newRow("CP932") << true << "cp932";
    }
    void testCsvReadBack() {
        QFETCH(bool, cp932);
        QFETCH(QString, encoding);
        QVector<report::ScheduleEntry> entries = sampleEntries();
        // The added record is last: ①, ～ and 髙 exist in CP932 while the emoji does not, so the
        // field-by-field loop below stops before it and its two fields are checked alone.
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
        // The UTF-8 byte order mark only when not writing CP932.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), !cp932);
        const QByteArray header = cp932 ? QStringEncoder("windows-31j")
                                              .encode(QStringLiteral("ID,日付,タイトル,検索キー１"))
                                        : QStringLiteral("ID,日付,タイトル,検索キー１").toUtf8();
        QVERIFY(bytes.contains(header));
        QVERIFY(bytes.endsWith("\r\n"));
        // Each LF belongs to a CR LF, including the line break inside the quoted text of the first
        // record.
        QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));

        // "utf-8-sig" strips the byte order mark so the first header field reads "ID"; an empty
        // result is taken as python3 being absent.
        const QList<QStringList> rows =
            csvRows(path, cp932 ? encoding : QStringLiteral("utf-8-sig"));
        if (rows.isEmpty())
            QSKIP("python3 is missing (scripts/install-deps installs it)");
        // One header row plus one row per record: the CR LF inside quoted fields must not start a
        // new row.
        QCOMPARE(rows.size(), entries.size() + 1);
        QCOMPARE(rows[0], QStringList({"ID", "日付", "タイトル", "検索キー１", "検索キー２",
                                       "スケジュール"}));
        for (int i = 0; i < entries.size() - 1; ++i)
            QCOMPARE(rows[i + 1], csvFields(entries[i]));
        QCOMPARE(rows.last()[2], QStringLiteral("①～髙"));
        // The emoji CP932 cannot carry comes back as a question mark.
        QCOMPARE(rows.last()[5], cp932 ? QStringLiteral("寿司?") : QStringLiteral("寿司🍣"));
    }

    void testCalendarReadBack() {
        const QString path = dir_.filePath(QStringLiteral("予定.ics"));
        const QVector<report::ScheduleEntry> entries = sampleEntries();
        const report::ExportOutcome outcome =
            report::exportEntries(entries, path, {report::ExportFormat::Calendar});
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        // Records 7, 12 and 20 are written in input order; record 3 has no date.
        QCOMPARE(outcome.exported, 3);
        QCOMPARE(outcome.leftOut, 1); // the record without a date

        const QByteArray ics = fileBytes(path);
        QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\n"));
        QVERIFY(ics.endsWith("END:VCALENDAR\r\n"));
        QVERIFY(ics.contains("DTSTART;VALUE=DATE:20260301\r\n"));
        // Every line ends in CR LF and none is longer than 75 octets: the long text is folded.
        const QList<QByteArray> lines = ics.split('\n');
        // The last piece after the final LF is empty and is skipped; size minus one leaves out the
        // CR.
        for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
            QVERIFY2(line.endsWith('\r'), line.constData());
            QVERIFY2(line.size() - 1 <= 75, line.constData());
        }
        // Folded continuation lines start with a space after CR LF, so this proves folding
        // happened.
        QVERIFY(ics.contains("\r\n "));

        const QList<Event> events = parsedEvents(ics);
        QCOMPARE(events.size(), 3);
        const Event& meeting = events[0];
        QCOMPARE(meeting.uid, report::calendarUid(7));
        QCOMPARE(meeting.day, QDate(2026, 3, 1));
        QVERIFY(meeting.allDay);
        QCOMPARE(meeting.summary, QStringLiteral("会議, 第2回"));
        // The stored CR LF reads back as a single line break.
        QCOMPARE(meeting.description, QStringLiteral("一行目\n二行目「\"引用\"」"));
        QCOMPARE(meeting.categories, QStringList({"営業", "東京"}));
        const Event& newYear = events[1];
        QCOMPARE(newYear.day, QDate(1999, 12, 31));
        QCOMPARE(newYear.description, QString(longText).replace("\r\n", "\n"));
        QCOMPARE(newYear.categories, QStringList({"家族"}));
        QCOMPARE(events[2].uid, report::calendarUid(20));
        // An empty title gives an event with an empty SUMMARY.
        QCOMPARE(events[2].summary, QString());
        QVERIFY(events[2].categories.isEmpty());

        // The same record keeps its UID in a later export.
        QVERIFY(
            report::exportEntries({entries[0]}, path, {report::ExportFormat::Calendar}).written);
        // The export overwrote the file with only record 7, whose UID is again calendarUid(7).
        QCOMPARE(parsedEvents(fileBytes(path)).value(0).uid, report::calendarUid(7));
    }

    void testTextReadBack() {
        const QString path = dir_.filePath(QStringLiteral("予定.txt"));
        const report::ExportOutcome outcome =
            report::exportEntries(sampleEntries(), path, {report::ExportFormat::Text});
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(outcome.exported, 4);
        const QString text = QString::fromUtf8(fileBytes(path));
        // Each record ends with the separator line, so 4 records split into 5 parts, the last
        // empty.
        const QStringList blocks = text.split(QStringLiteral("────────────────────\r\n"));
        QCOMPARE(blocks.size(), 5);
        // A date with its weekday, the title, both keys joined by an ideographic space, then the
        // text with its CR LF kept.
        QCOMPARE(blocks[0], QStringLiteral("2026年3月1日（日）\r\nタイトル：会議, 第2回\r\n"
                                           "検索キー１：営業　検索キー２：東京\r\n"
                                           "一行目\r\n二行目「\"引用\"」\r\n"));
        QVERIFY(blocks[1].startsWith(QStringLiteral("日付なし\r\n")));
        // Empty fields are shown as "－" and an empty text as "（本文なし）".
        QCOMPARE(blocks[3], QStringLiteral("2026年3月2日（月）\r\nタイトル：－\r\n"
                                           "検索キー１：－　検索キー２：－\r\n（本文なし）\r\n"));
        QCOMPARE(blocks[4], QString());
    }

    void testUnfinishedExportLeavesNoFile_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("textLength");
        const int csv = int(report::ExportFormat::Csv);
        // 3000 records of 200 characters, 600 bytes each in UTF-8, pass 1.8 MB, beyond the 1 MB
        // limit.
        QTest::newRow("full disk, small records") << "full" << csv << 3000 << 200;
        // One large write that meets the end of the disk takes part of its bytes and reports
        // no error; the export must not take that for a whole record.
        for (const auto& [name, format] :
             {std::pair{"CSV", csv}, std::pair{"iCalendar", int(report::ExportFormat::Calendar)},
              std::pair{"text", int(report::ExportFormat::Text)}})
            QTest::newRow(qPrintable(QStringLiteral("full disk, records of 21 KB, ") + name))
                << "full" << format << 200 << 7000;
        QTest::newRow("full 1 MB file system") << "small file system" << csv << 200 << 7000;
        QTest::newRow("read-only file system") << "read-only" << csv << 3000 << 200;
        QTest::newRow("folder that does not exist") << "missing" << csv << 3000 << 200;
        QTest::newRow("cancelled") << "cancelled" << csv << 3000 << 200;
    }
    void testUnfinishedExportLeavesNoFile() {
        QFETCH(QString, situation);
        QFETCH(int, format);
        QFETCH(int, records);
        QFETCH(int, textLength);
        QTemporaryDir folder;
        // Declared after `folder`, so it is destroyed first and unmounts before the temporary
        // folder is removed.
        std::optional<SmallFileSystem> small;
        if (situation == "small file system") {
            small.emplace(folder.path(), 1024 * 1024);
            if (!small->mounted())
                QSKIP("mounting a small file system needs the superuser");
        }
        QVector<report::ScheduleEntry> many;
        const QString text = QStringLiteral("長い本文。").repeated(textLength / 5);
        for (int i = 1; i <= records; ++i)
            many.append({i, QDate(2026, 1, 1).addDays(i % 365), "予定", "鍵", "", text});

        QString path = folder.filePath(QStringLiteral("一覧.csv"));
        QFile earlier(path);
        // The earlier export must survive every failing case, including those that redirect `path`
        // away from this folder.
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
        earlier.close();

        report::ExportOutcome outcome;
        report::WorkProgress progress;
        const report::ExportOptions options{report::ExportFormat(format)};
        // `path` is captured by reference, so the reassignments below reach the export.
        const auto run = [&] { outcome = report::exportEntries(many, path, options, &progress); };
        if (situation == "full") {
            withFileSizeLimit(1024 * 1024, run);
        } else if (situation == "read-only") {
            // Nothing can create a file under /proc.
            path = QStringLiteral("/proc/一覧.csv"); // read-only even for the superuser
            run();
        } else if (situation == "missing") {
            path = folder.filePath(QStringLiteral("なし/一覧.csv"));
            run();
        } else if (situation == "cancelled") {
            // Cancellation is set before the export starts, so it must give up without a finished
            // file.
            progress.cancelled = true;
            run();
            QVERIFY(outcome.cancelled);
        } else {
            // Only the mounted 1 MB file system limits this run.
            run();
        }
        QVERIFY(!outcome.written);
        if (situation != "cancelled")
            QVERIFY2(!outcome.error.isEmpty(), "a failure names its reason");
        // Checked in every case, the read-only path must not have appeared.
        QVERIFY(!QFile::exists(QStringLiteral("/proc/一覧.csv")));
        // The earlier file is untouched and nothing else was left in the folder.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("一覧.csv")});
        QCOMPARE(fileBytes(folder.filePath(QStringLiteral("一覧.csv"))),
                 QByteArray("earlier export"));
    }

    // A text that begins as a formula would be run by a spreadsheet opening the file: it gets
    // an apostrophe unless the user asked for the texts exactly as stored.
    void testFormulaTexts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("formulaStart");
        QTest::newRow("equals sign") << "=HYPERLINK(\"http://x\",\"y\")" << true;
        QTest::newRow("plus") << "+81 90-1234" << true;
        QTest::newRow("minus") << "-2+3" << true;
        QTest::newRow("at sign") << "@SUM(A1:A9)" << true;
        QTest::newRow("tab") << "\t=1+1" << true;
        QTest::newRow("carriage return") << "\r=1+1" << true;
        QTest::newRow("sign inside the text") << "会議=重要" << false;
    }
    void testFormulaTexts() {
        QFETCH(QString, stored);
        QFETCH(bool, formulaStart);
        // The same text is stored in title, key1 and text; guarded is still 1, so it counts
        // records, not fields.
        const QVector<report::ScheduleEntry> entries = {
            {1, QDate(2026, 5, 9), stored, stored, "", stored},
            {2, QDate(2026, 5, 9), "普通の予定", "", "", ""},
        };
        // Both settings write the same path, the second run replacing the first file.
        for (const bool guard : {true, false}) {
            const QString path = dir_.filePath(QStringLiteral("式.csv"));
            report::ExportOptions options{report::ExportFormat::Csv};
            options.guardFormulas = guard;
            const report::ExportOutcome outcome = report::exportEntries(entries, path, options);
            QVERIFY2(outcome.written, qPrintable(outcome.error));
            QCOMPARE(outcome.guarded, guard && formulaStart ? 1 : 0);
            const QList<QStringList> rows = csvRows(path, QStringLiteral("utf-8-sig"));
            if (rows.isEmpty())
                QSKIP("python3 is missing (scripts/install-deps installs it)");
            // When guarded, each of the three fields gets the apostrophe in front.
            const QString expected = guard && formulaStart ? "'" + stored : stored;
            QCOMPARE(rows[1], QStringList({"1", "2026/05/09", expected, expected, "", expected}));
            QCOMPARE(rows[2][2], QStringLiteral("普通の予定"));
        }
    }

    // Characters a format cannot carry never cut a value short or reach the file raw: they
    // become U+FFFD, and the records so changed are counted. iCalendar forbids every control
    // character but the tab in a text; CSV and text keep all but U+0000.
    void testUnwritableCharacters_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        const int csv = int(report::ExportFormat::Csv);
        const int ics = int(report::ExportFormat::Calendar);
        const int text = int(report::ExportFormat::Text);
        // A one-character string holding U+0000.
        const QString nul = QString(QChar(0));
        QTest::newRow("U+0000, iCalendar") << ics << "title" + nul + "hidden"
                                           << "title\uFFFDhidden";
        QTest::newRow("U+0000, CSV") << csv << "title" + nul + "hidden"
                                     << "title\uFFFDhidden";
        QTest::newRow("U+0000, text") << text << "title" + nul + "hidden"
                                      << "title\uFFFDhidden";
        // SOH, ESC, VT and DEL around letters; iCalendar replaces each of the four, while CSV
        // keeps them as stored.
        const QString controls = QStringLiteral("a") + QChar(0x01) + "b" + QChar(0x1b) + "[1mc" +
                                 QChar(0x0b) + "d" + QChar(0x7f);
        QTest::newRow("SOH ESC VT DEL, iCalendar")
            << ics << controls << "a\uFFFDb\uFFFD[1mc\uFFFDd\uFFFD";
        QTest::newRow("SOH ESC VT DEL, CSV") << csv << controls << controls;
        QTest::newRow("tab, iCalendar") << ics << "a\tb"
                                        << "a\tb";
    }
    void testUnwritableCharacters() {
        QFETCH(int, format);
        QFETCH(QString, stored);
        QFETCH(QString, written);
        const QVector<report::ScheduleEntry> entries = {
            {1, QDate(2026, 5, 9), stored, "", "", "本文"},
            {2, QDate(2026, 5, 10), "普通", "", "", "本文"},
        };
        // No extension: the format comes from the options alone.
        const QString path = dir_.filePath(QStringLiteral("文字"));
        const report::ExportOutcome outcome =
            report::exportEntries(entries, path, {report::ExportFormat(format)});
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(outcome.exported, 2);
        // Only the first record can change, so altered is 0 or 1.
        QCOMPARE(outcome.altered, stored == written ? 0 : 1);
        const QByteArray bytes = fileBytes(path);
        QVERIFY(!bytes.contains('\0'));
        // iCalendar may fold or escape the summary, so it is compared after parsing instead.
        QVERIFY2(bytes.contains(written.toUtf8()) || format == int(report::ExportFormat::Calendar),
                 bytes.constData());
        if (format == int(report::ExportFormat::Calendar)) {
            // Only the tab and the line ends are control characters in the file.
            for (const char c : bytes)
                QVERIFY2((uchar(c) >= 0x20 && c != 0x7f) || c == '\t' || c == '\r' || c == '\n',
                         qPrintable(QString::number(uchar(c), 16)));
            const QList<Event> events = parsedEvents(bytes);
            QCOMPARE(events.size(), 2);
            QCOMPARE(events[0].summary, written);
            QCOMPARE(events[1].summary, QStringLiteral("普通"));
        }
    }

    // Both keys make one CATEGORIES property, each key one category, whatever it holds.
    void testCalendarCategories_data() {
        QTest::addColumn<QString>("key1");
        QTest::addColumn<QString>("key2");
        QTest::addColumn<QStringList>("categories");
        // The Japanese texts carry no commas, so each key stays one category.
        QTest::newRow("both keys") << "健康"
                                   << "駅前クリニック" << QStringList{"健康", "駅前クリニック"};
        // The comma must be escaped in the file, or it would read back as two categories.
        QTest::newRow("a comma inside a key") << "仕事,会議"
                                              << "" << QStringList{"仕事,会議"};
        // The C++ literal holds a\,b;c: backslash, comma and semicolon all escaped, and read back
        // unchanged.
        QTest::newRow("backslash, comma and semicolon") << "a\\,b;c"
                                                        << "x;y" << QStringList{"a\\,b;c", "x;y"};
        QTest::newRow("second key only") << ""
                                         << "東京" << QStringList{"東京"};
        // 48 characters, 144 bytes, for the first key and 100 bytes for the second before
        // escaping, so the single CATEGORIES line must fold.
        QTest::newRow("long keys are folded")
            << QStringLiteral("長い検索キー").repeated(8)
            << QStringLiteral("二つ目,の;キー").repeated(5)
            << QStringList{QStringLiteral("長い検索キー").repeated(8),
                           QStringLiteral("二つ目,の;キー").repeated(5)};
    }
    void testCalendarCategories() {
        QFETCH(QString, key1);
        QFETCH(QString, key2);
        QFETCH(QStringList, categories);
        const QString path = dir_.filePath(QStringLiteral("分類.ics"));
        QVERIFY(report::exportEntries({{1, QDate(2026, 5, 9), "予定", key1, key2, ""}}, path,
                                      {report::ExportFormat::Calendar})
                    .written);
        const QByteArray ics = fileBytes(path);
        // A property starts after LF; one line holds both keys, or only the key that is not empty.
        QCOMPARE(ics.count("\nCATEGORIES:"), 1);
        for (const QByteArray& line : ics.split('\n'))
            QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
        const QList<Event> events = parsedEvents(ics);
        QCOMPARE(events.size(), 1);
        // Compared after unfolding and undoing escapes, so the categories match only if folding
        // kept them whole.
        QCOMPARE(events[0].categories, categories);
    }
};

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
