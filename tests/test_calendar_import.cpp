// Entries brought in from iCalendar files: each rule of the reading shown by a small file and
// checked in what the book holds; broken files refused with the line named and nothing
// written; the program's own export read back into equal entries, and a second import
// changing nothing; the main window's command as a user goes through it; and a kill during a
// large import on the terminal leaving the book as it was or with the whole import.
#include "AppDirFixture.h"
#include "EntryExport.h"
#include "MessageBoxScript.h"
#include "ScheduleEntries.h"
#include "StoreFixtures.h"
#include "WindowHelpers.h"
#include "app/CalendarImportCommand.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "store/Database.h"
#include "store/calendar/CalendarFile.h"
#include "store/calendar/CalendarImport.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/browse/ScheduleGrid.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/CalendarImportTexts.h"
#include "windows/main/S_MAIN.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using store::calendar::CalendarFile;
using store::calendar::CalendarFileError;
using store::calendar::ImportCounts;
// The limits are taken from the library rather than written as numbers, so the bounded-repeat rows
// keep following whatever per-event and total bounds the unfolding enforces.
constexpr int MAX_PER_EVENT = store::calendar::MAX_OCCURRENCES_PER_EVENT;
constexpr int MAX_ALL = store::calendar::MAX_OCCURRENCES;

namespace {

QByteArray calendar(const QByteArray& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + body +
           "END:VCALENDAR\r\n";
}

// A zone of the file's own, five hours ahead of UTC all year.
const QByteArray customZone = "BEGIN:VTIMEZONE\r\nTZID:Custom/Plus5\r\nBEGIN:STANDARD\r\n"
                              "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0500\r\n"
                              "TZOFFSETTO:+0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// Every entry of the book, in day order: "day|title|key1|key2|text".
QStringList bookEntries(const QString& path, const QString& password = {}) {
    // Opened read-only, so reading the book for a comparison cannot change it. The password is
    // passed as given, which lets the same helper read both the encrypted and the plain books.
    const auto db = store::Database::open(path, password, {.readOnly = true});
    // Ordering by ID after the day keeps entries of one day in the order they were written. For
    // example, 朝 comes before 夜 in the row of events without a UID.
    store::Statement rows = db->prepare(QStringLiteral(
        "SELECT 日付, タイトル, 検索キー１, 検索キー２, スケジュール FROM スケジュール帳 "
        "ORDER BY 日付, ID"));
    QStringList entries;
    while (rows.step()) {
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values.append(rows.column(i).toString());
        // The five columns are joined with '|', so empty keys and an empty text show as "|||" at
        // the end of an entry.
        entries.append(values.join(QLatin1Char('|')));
    }
    return entries;
}

// Reads the file and writes every entry, repeating events over the file's own span.
std::pair<ImportCounts, std::map<QString, int>>
importInto(const QString& book, const QByteArray& bytes, const QString& password = {}) {
    // A broken file throws CalendarFileError here and is not caught, so these callers are only
    // given files that read.
    const std::unique_ptr<CalendarFile> file = CalendarFile::read(bytes);
    auto entries = file->single();
    // Repeating events are unfolded over the file's own default span and appended after the single
    // entries. Both kinds then go to importEntries as one list and are counted together.
    const auto repeated = file->occurrences(file->defaultFirst(), file->defaultLast()).entries;
    entries.insert(entries.end(), repeated.begin(), repeated.end());
    const auto db = store::Database::open(book, password);
    // Returns the added, updated and unchanged counts along with the file's skipped component
    // kinds, which the rule rows compare as text.
    return {*store::calendar::importEntries(*db, entries), file->skipped()};
}

// Writes a calendar file for the user to pick.
QString writeCalendar(const QString& path, const QByteArray& body) {
    const QByteArray bytes = calendar(body);
    QFile file(path);
    // An empty path means the file could not be written in full. Every caller checks for that with
    // QVERIFY(!ics.isEmpty()) before going on.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The definitions of the book's indexes, in name order.
QStringList indexDefinitions(const QString& path) {
    // Rows with a NULL sql, which SQLite keeps for its automatic indexes, are left out. Ordering
    // by name makes two lists equal whatever order the indexes were created in.
    const auto db = store::Database::open(path, {}, {.readOnly = true});
    store::Statement rows = db->prepare(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"));
    QStringList definitions;
    while (rows.step())
        definitions.append(rows.column(0).toString());
    return definitions;
}

// std::map iterates its keys in order, so the text is the same on every run, for example
// "VALARM=1,VEVENT=1,VTODO=1". An empty map gives the empty string that most rule rows expect.
QString skippedText(const std::map<QString, int>& skipped) {
    QStringList parts;
    for (const auto& [kind, count] : skipped)
        parts.append(QStringLiteral("%1=%2").arg(kind).arg(count));
    return parts.join(QLatin1Char(','));
}

// A generated calendar of `count` all-day events, one a day.
QByteArray generatedCalendar(int count) {
    QByteArray body;
    const QDate first(2020, 1, 1);
    // Each event has its own UID and the next day from 2020-01-01, so i = 2 gives 20200103.
    // Nothing repeats, and the book should end with exactly `count` entries.
    for (int i = 0; i < count; ++i)
        body += "BEGIN:VEVENT\r\nUID:generated-" + QByteArray::number(i) +
                "\r\nDTSTART;VALUE=DATE:" + first.addDays(i).toString("yyyyMMdd").toUtf8() +
                "\r\nSUMMARY:予定 " + QByteArray::number(i) +
                "\r\nDESCRIPTION:本文の行がここにあります\\n二行目\r\nEND:VEVENT\r\n";
    return calendar(body);
}

// The main window's command of that caption, as the user finds it on the row below the menu
// bar.
QAction* menuCommand(const QString& caption) {
    auto* main = ui::loadedWindow<S_MAIN>();
    // Returns null when the main window is not loaded, when the row is missing or hidden, or when
    // the action's button is hidden. A test then fails on what a user could not reach.
    auto* row = main ? main->findChild<QToolBar*>(QStringLiteral("importBar")) : nullptr;
    if (!row || !row->isVisible())
        return nullptr;
    for (QAction* action : row->actions())
        if (action->text() == caption && row->widgetForAction(action)->isVisible())
            return action;
    return nullptr;
}

// Imports a calendar of one repeating event in the main window, its days left as offered.
void importInMainWindow(const QString& ics) {
    // The handlers are registered before the trigger because each dialog is modal and blocks
    // inside trigger(). The range handler is registered only from within the file dialog's
    // handler, so it waits for the dialog that follows the choice of file.
    whenModalOpens<QFileDialog>(
        [&](QFileDialog* dialog) {
            chooseFile(dialog, ics);
            whenModalOpens<QDialog>([](QDialog* range) { range->accept(); },
                                    QStringLiteral("repeatRangeDialog"));
        },
        QStringLiteral("calendarImportFileDialog"));
    // The result is dereferenced at once, so callers need the main window running with its import
    // row shown. They must also have set up the message box they expect beforehand.
    menuCommand(QStringLiteral("予定の読み込み…"))->trigger();
}

} // namespace

// All books live in dir_, which lasts for the whole run.
class TestCalendarImport : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString freshBook(const QString& name, const QString& password = {}) {
        const QString path = dir_.filePath(name);
        // The old file is removed before creating, so data rows that share a name such as
        // "rule.mdb" each start from an empty book.
        QFile::remove(path);
        fixtures::createDatabase(path, password);
        return path;
    }

private slots:
    void testEachRuleOfTheReading_data();
    void testEachRuleOfTheReading();
    void testBrokenFileIsRefusedAtItsLine_data();
    void testBrokenFileIsRefusedAtItsLine();
    void testOwnExportReadsBackIntoEqualEntries();
    void testNewerEventUpdatesItsEntryInPlace();
    void testHostileRepeatsAreBounded_data();
    void testHostileRepeatsAreBounded();
    void testTerminalTakesFiniteSeriesWhole();
    void testMainWindowCommandImportsRepeatingEvents();
    void testOpenWindowsShowImportedEntries();
    void testMainWindowRefusesBrokenFileWithNothingWritten();
    void testKilledImportLeavesTheBookBeforeOrWhole();
};

// The local zone of these tests is Japan's (set in main): nine hours ahead of UTC.
void TestCalendarImport::testEachRuleOfTheReading_data() {
    // `entries` holds the whole book in bookEntries form, and `skipped` holds the skipped kinds in
    // skippedText form.
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("skipped");

    QTest::newRow("all-day keeps its date")
        << calendar("BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260105\r\n"
                    "DTEND;VALUE=DATE:20260106\r\nSUMMARY:健康診断\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-05|健康診断|||"} << "";
    // 22:00 at +05:00 is 17:00 UTC, which is 02:00 the next day in Japan. The entry moves to the
    // 6th, and its text holds the span 02:00–03:30.
    QTest::newRow("TZID of the file's own zone")
        << calendar(customZone +
                    "BEGIN:VEVENT\r\nUID:b\r\nDTSTART;TZID=Custom/Plus5:20260105T220000\r\n"
                    "DTEND;TZID=Custom/Plus5:20260105T233000\r\nSUMMARY:夜の会議\r\n"
                    "END:VEVENT\r\n")
        << QStringList{"2026-01-06|夜の会議|||02:00–03:30"} << "";
    // New York is five hours behind UTC in January. 20:00 there is 01:00 UTC, or 10:00 on the 6th
    // in Japan.
    QTest::newRow("TZID from the system's zone data")
        << calendar("BEGIN:VEVENT\r\nUID:c\r\nDTSTART;TZID=America/New_York:20260105T200000\r\n"
                    "DTEND;TZID=America/New_York:20260105T213000\r\nSUMMARY:電話\r\n"
                    "END:VEVENT\r\n")
        << QStringList{"2026-01-06|電話|||10:00–11:30"} << "";
    // 15:00Z plus nine hours is midnight on the 6th. PT1H gives the end 01:00, since no DTEND is
    // given.
    QTest::newRow("UTC with a duration")
        << calendar("BEGIN:VEVENT\r\nUID:d\r\nDTSTART:20260105T150000Z\r\nDURATION:PT1H\r\n"
                    "SUMMARY:深夜\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-06|深夜|||00:00–01:00"} << "";
    // A floating time has no zone, so it is taken on the local clock unshifted. Without an end,
    // only the start is written.
    QTest::newRow("floating time stays on its day")
        << calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20260105T233000\r\nSUMMARY:夜更かし\r\n"
                    "END:VEVENT\r\n")
        << QStringList{"2026-01-05|夜更かし|||23:30"} << "";
    // COUNT=4 weekly from the 5th gives the 5th, 12th, 19th and 26th. EXDATE drops the 12th, and
    // the second component with the same UID replaces the 19th with its own day and summary,
    // leaving three entries.
    QTest::newRow("RRULE with EXDATE and a moved occurrence")
        << calendar("BEGIN:VEVENT\r\nUID:w\r\nDTSTART;VALUE=DATE:20260105\r\n"
                    "RRULE:FREQ=WEEKLY;COUNT=4\r\nEXDATE;VALUE=DATE:20260112\r\nSUMMARY:週報\r\n"
                    "END:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:w\r\nRECURRENCE-ID;VALUE=DATE:20260119\r\n"
                    "DTSTART;VALUE=DATE:20260120\r\nSUMMARY:週報（火曜）\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-05|週報|||", "2026-01-20|週報（火曜）|||", "2026-01-26|週報|||"}
        << "";
    // The escaped comma keeps "仕事,会議" as one value, so it becomes the first key and 健康 the second.
    // The second CATEGORIES line adds a third category that is not kept.
    QTest::newRow("first two categories are the keys")
        << calendar("BEGIN:VEVENT\r\nUID:f\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:打合せ\r\n"
                    "CATEGORIES:仕事\\,会議,健康\r\nCATEGORIES:三つ目\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-05|打合せ|仕事,会議|健康|"} << "";
    // The summary is folded inside a character's UTF-8 bytes, as a fold at 75 octets may be.
    QTest::newRow("folded and escaped texts")
        << calendar("BEGIN:VEVENT\r\nUID:g\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:長い\xE9\r\n"
                    " \xA1\x8C名\r\nDESCRIPTION:一行目\\n二行目\\, \\; \\\\ 終わり\r\n"
                    "LOCATION:会議室\\, 三階\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-05|長い題名|||一行目\r\n二行目, ; \\ 終わり\r\n場所：会議室, 三階"}
        << "";
    // On re-import both entries still count as unchanged, although neither has a UID to match by.
    QTest::newRow("events without a UID keep an entry each")
        << calendar("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:朝\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:夜\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-05|朝|||", "2026-01-05|夜|||"} << "";
    QTest::newRow("VJOURNAL is a diary entry")
        << calendar("BEGIN:VJOURNAL\r\nUID:j\r\nDTSTART;VALUE=DATE:20260107\r\nSUMMARY:日記\r\n"
                    "DESCRIPTION:晴れ\r\nEND:VJOURNAL\r\n")
        << QStringList{"2026-01-07|日記|||晴れ"} << "";
    // Skipping is counted by component kind. The alarm is dropped from its event while the event
    // is kept, and the event with no DTSTART is the VEVENT counted.
    QTest::newRow("VTODO, VALARM and an event without a day are skipped")
        << calendar("BEGIN:VTODO\r\nUID:t\r\nSUMMARY:買い物\r\nEND:VTODO\r\n"
                    "BEGIN:VEVENT\r\nUID:h\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:歯医者\r\n"
                    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:x\r\n"
                    "END:VALARM\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:n\r\nSUMMARY:日付なし\r\nEND:VEVENT\r\n")
        << QStringList{"2026-01-05|歯医者|||"} << "VALARM=1,VEVENT=1,VTODO=1";
}

void TestCalendarImport::testEachRuleOfTheReading() {
    QFETCH(QByteArray, ics);
    QFETCH(QStringList, entries);
    QFETCH(QString, skipped);
    const QString book = freshBook(QStringLiteral("rule.mdb"));
    const auto [counts, skippedKinds] = importInto(book, ics);
    QCOMPARE(bookEntries(book), entries);
    // Every expected entry is new on the first import. For the RRULE row that means all three
    // occurrences.
    QCOMPARE(counts.added, int(entries.size()));
    QCOMPARE(skippedText(skippedKinds), skipped);

    // The same file again adds nothing and changes nothing.
    const auto [again, _] = importInto(book, ics);
    QCOMPARE(again.added, 0);
    QCOMPARE(again.updated, 0);
    // Each entry of the first import, occurrences included, is recognised on the second and
    // counted unchanged.
    QCOMPARE(again.unchanged, int(entries.size()));
    QCOMPARE(bookEntries(book), entries);
}

void TestCalendarImport::testBrokenFileIsRefusedAtItsLine_data() {
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("notCalendar");
    // The shared opening has no END:VEVENT, so each row supplies its own ending or its own damage.
    const QByteArray event = "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260105\r\n";
    QTest::newRow("plain text") << QByteArray("買い物のメモ\r\n牛乳\r\n") << 1 << true;
    QTest::newRow("empty file") << QByteArray() << 1 << true;
    QTest::newRow("line without a colon")
        << calendar(event + "SUMMARY:x\r\nこれは行\r\nEND:VEVENT\r\n") << 8 << false;
    QTest::newRow("date that is no date")
        << calendar(event + "DTEND:garbage\r\nEND:VEVENT\r\n") << 7 << false;
    QTest::newRow("component ended by another name")
        << calendar(event + "END:VTODO\r\n") << 7 << false;
    QTest::newRow("file cut short")
        << QByteArray("BEGIN:VCALENDAR\r\n" + event + "SUMMARY:x\r\n") << 6 << false;
}

void TestCalendarImport::testBrokenFileIsRefusedAtItsLine() {
    QFETCH(QByteArray, ics);
    QFETCH(int, line);
    QFETCH(bool, notCalendar);
    // Only CalendarFileError is caught. A read that returns fails the test, and any other
    // exception escapes it.
    try {
        CalendarFile::read(ics);
        QFAIL("a broken file was read");
    } catch (const CalendarFileError& error) {
        QCOMPARE(error.line, line);
        QCOMPARE(error.notCalendar, notCalendar);
    }
}

// Export a book as .ics, import it into an empty book: every dated entry comes back equal;
// importing it again, or into the book it came from, adds nothing.
void TestCalendarImport::testOwnExportReadsBackIntoEqualEntries() {
    const QString source = freshBook(QStringLiteral("source.mdb"), QStringLiteral("鍵"));
    // The records test export and read-back: commas, semicolons and CRLF in the text, a literal
    // "\n" that must stay as written, a 200-character text, and an entry with only keys. A title
    // of "=1+2" must also come back as written.
    fixtures::insertRecords(
        source, QStringLiteral("鍵"),
        {{QDate(2026, 5, 9), "健康診断", "健康", "駅前, クリニック", "朝食抜き\r\n保険証; 診察券"},
         {QDate(2026, 5, 10), "=1+2", "仕事,会議", "", "本文 \\n そのまま"},
         {QDate(2026, 6, 1), "旅行", "", "", QString(200, QChar(0x3042))},
         {QDate(2026, 6, 1), "", "キーだけ", "二つ目", ""}});
    const QString ics = dir_.filePath(QStringLiteral("book.ics"));
    const report::ExportOutcome written =
        report::exportEntries(report::readEntries(source, QStringLiteral("鍵"), std::nullopt), ics,
                              {.format = report::ExportFormat::Calendar});
    QVERIFY(written.written);
    QFile file(ics);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const QString copy = freshBook(QStringLiteral("copy.mdb"));
    const auto [first, _] = importInto(copy, bytes);
    QCOMPARE(first.added, 4);
    // The copy must equal the source column for column, read with the source's password.
    QCOMPARE(bookEntries(copy), bookEntries(source, QStringLiteral("鍵")));
    const auto [second, __] = importInto(copy, bytes);
    QCOMPARE(second.added + second.updated, 0);
    QCOMPARE(bookEntries(copy), bookEntries(source, QStringLiteral("鍵")));

    // Into the book it came from: the UIDs name the same entries.
    const auto [own, ___] = importInto(source, bytes, QStringLiteral("鍵"));
    QCOMPARE(own.added + own.updated, 0);
    QCOMPARE(own.unchanged, 4);
    QCOMPARE(fixtures::storedIds(source, QStringLiteral("鍵")).size(), 4);
}

void TestCalendarImport::testNewerEventUpdatesItsEntryInPlace() {
    const QString book = freshBook(QStringLiteral("update.mdb"));
    const QByteArray version1 =
        calendar("BEGIN:VEVENT\r\nUID:u\r\nSEQUENCE:1\r\nDTSTART;VALUE=DATE:20260105\r\n"
                 "SUMMARY:初版\r\nEND:VEVENT\r\n");
    // Entry IDs are taken after the first import, so the update below can be shown to keep the
    // same row.
    importInto(book, version1);
    const QVector<qint64> ids = fixtures::storedIds(book, {});

    // An older copy of the event is left alone; a newer one changes the same entry.
    const QByteArray older =
        QByteArray(version1).replace("SEQUENCE:1", "SEQUENCE:0").replace("初版", "古い版");
    // SEQUENCE:0 is older than the stored SEQUENCE:1, so its other title is ignored and the entry
    // counts unchanged.
    QCOMPARE(importInto(book, older).first.unchanged, 1);
    QCOMPARE(bookEntries(book), QStringList{"2026-01-05|初版|||"});
    const QByteArray newer = QByteArray(version1)
                                 .replace("SEQUENCE:1", "SEQUENCE:2")
                                 .replace("初版", "改訂版")
                                 .replace("20260105", "20260108");
    QCOMPARE(importInto(book, newer).first.updated, 1);
    QCOMPARE(bookEntries(book), QStringList{"2026-01-08|改訂版|||"});
    // Equal IDs show the newer copy rewrote the existing row, date included, rather than deleting
    // it and adding another.
    QCOMPARE(fixtures::storedIds(book, {}), ids);
}

// Rules that repeat every second or count to millions, or whose days never come: the
// unfolding ends at once, at most MAX_OCCURRENCES_PER_EVENT entries an event and
// MAX_OCCURRENCES in all, and says how many events it cut off.
void TestCalendarImport::testHostileRepeatsAreBounded_data() {
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("finiteWhole");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QStringList>("firstKeys");
    // Each event has a floating DTSTART, so the recurrence keys below are written in the same
    // floating form.
    auto event = [](const QByteArray& uid, const QByteArray& start, const QByteArray& rule) {
        return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTART:" + start + "\r\nRRULE:" + rule +
               "\r\nSUMMARY:x\r\nEND:VEVENT\r\n";
    };
    const QDate jan1(2026, 1, 1);
    const QDate dec31(2026, 12, 31);
    // A year of seconds is far past the per-event bound. The unfolding stops at MAX_PER_EVENT and
    // counts this one event as cut.
    QTest::newRow("every second") << event("s", "20260101T000000", "FREQ=SECONDLY") << jan1 << dec31
                                  << false << MAX_PER_EVENT << 1
                                  << QStringList{"20260101T000000", "20260101T000001"};
    // February 30 never occurs, so the one expected entry is DTSTART itself, which counts although
    // it does not match the BY rules. Nothing is counted as cut.
    QTest::newRow("every second on a day that never comes")
        << event("n", "20260101T000000", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30") << jan1
        << QDate(2099, 12, 31) << false << 1 << 0 << QStringList{"20260101T000000"};
    // Between 2026 and 2029 only 2028-02-29 is a leap day. Its 24 hours plus DTSTART give 25
    // entries.
    QTest::newRow("hourly on leap days only")
        << event("l", "20260101T000000", "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=29") << jan1
        << QDate(2029, 12, 31) << false << 25 << 0
        << QStringList{"20260101T000000", "20280229T000000", "20280229T010000"};
    // From 20:00 every five hours gives 20:00, then 01:00, 06:00, 11:00, 16:00 and 21:00 on the
    // 2nd: six entries. The next one, 02:00 on the 3rd, is past the span.
    QTest::newRow("every five hours across midnight")
        << event("h", "20260101T200000", "FREQ=HOURLY;INTERVAL=5") << jan1 << QDate(2026, 1, 2)
        << false << 6 << 0 << QStringList{"20260101T200000", "20260102T010000", "20260102T060000"};
    // Only hours 9 and 10 match, giving 09:00, 09:30, 10:00 and 10:30 on the 1st. With 09:00 and
    // 09:30 on the 2nd, COUNT=6 is reached.
    QTest::newRow("half-hourly within set hours, counted")
        << event("m", "20260101T090000", "FREQ=MINUTELY;INTERVAL=30;BYHOUR=9,10;COUNT=6") << jan1
        << dec31 << false << 6 << 0
        << QStringList{"20260101T090000", "20260101T093000", "20260101T100000", "20260101T103000",
                       "20260102T090000"};
    // With the span limited to 2026, the count is reached by no day. Its 365 days stay under the
    // bound, so nothing is cut.
    QTest::newRow("daily, counted to a hundred million, within the days asked")
        << event("c", "20260101T090000", "FREQ=DAILY;COUNT=100000000") << jan1 << dec31 << false
        << 365 << 0 << QStringList{"20260101T090000", "20260102T090000"};
    // finiteWhole takes a counted series whole, regardless of span, so this one runs into the
    // per-event bound and is cut.
    QTest::newRow("daily, counted to a hundred million, taken whole")
        << event("w", "20260101T090000", "FREQ=DAILY;COUNT=100000000") << jan1 << dec31 << true
        << MAX_PER_EVENT << 1 << QStringList{"20260101T090000"};
    QByteArray many;
    // Each minutely event reaches the per-event bound alone. Two more events than fit under
    // MAX_ALL push the total to the overall bound, and every event is counted as cut.
    const int events = MAX_ALL / MAX_PER_EVENT + 2;
    for (int i = 0; i < events; ++i)
        many += event("e" + QByteArray::number(i), "20260101T000000", "FREQ=MINUTELY");
    QTest::newRow("many events every minute")
        << many << jan1 << dec31 << false << MAX_ALL << events << QStringList{"20260101T000000"};
}

void TestCalendarImport::testHostileRepeatsAreBounded() {
    QFETCH(QByteArray, events);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, finiteWhole);
    QFETCH(int, entries);
    QFETCH(int, cut);
    QFETCH(QStringList, firstKeys);
    const std::unique_ptr<CalendarFile> file = CalendarFile::read(calendar(events));
    const store::calendar::Occurrences occurrences = file->occurrences(first, last, finiteWhole);
    QCOMPARE(int(occurrences.entries.size()), entries);
    QCOMPARE(occurrences.eventsCut, cut);
    QStringList keys;
    // Only the first keys are compared, in order. This assumes each row yields at least as many
    // entries as it lists keys.
    for (qsizetype i = 0; i < firstKeys.size(); ++i)
        keys.append(occurrences.entries[size_t(i)].recurrenceKey);
    QCOMPARE(keys, firstKeys);
    // What was cut is said in the count before the import.
    QCOMPARE(calendar_import::entryCountText(entries, entries, cut)
                 .contains(QStringLiteral("繰り返しの多すぎる予定")),
             cut > 0);
}

// On the terminal no one confirms the days: a series that ends is taken whole, an endless one
// over the span of the file's other events.
void TestCalendarImport::testTerminalTakesFiniteSeriesWhole() {
    AppDirFixture app;
    const QString ics =
        writeCalendar(app.path(QStringLiteral("series.ics")),
                      "BEGIN:VEVENT\r\nUID:one\r\nDTSTART;VALUE=DATE:20260101\r\n"
                      "SUMMARY:元日\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:count\r\nDTSTART;VALUE=DATE:20260105\r\n"
                      "RRULE:FREQ=WEEKLY;COUNT=60\r\nSUMMARY:週次\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:until\r\nDTSTART;VALUE=DATE:20260110\r\n"
                      "RRULE:FREQ=MONTHLY;UNTIL=20301231\r\nSUMMARY:月次\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:endless\r\nDTSTART;VALUE=DATE:20260103\r\n"
                      "RRULE:FREQ=DAILY\r\nSUMMARY:毎日\r\nEND:VEVENT\r\n");
    QVERIFY(!ics.isEmpty());
    // The command runs without any dialog, so its days are chosen by the rule above, and it must
    // exit with 0.
    QCOMPARE(app::runCalendarImportCommand(app.executablePath(), ics), 0);
    QMap<QString, int> byTitle;
    // Entries are counted by their title field. For example, the monthly series from 2026-01-10
    // until the end of 2030 gives 60, and the endless daily one from the 3rd to the 10th gives 8.
    for (const QString& entry : bookEntries(app.databasePath()))
        ++byTitle[entry.section(QLatin1Char('|'), 1, 1)];
    // The span of the other events ends on 10 January 2026.
    const QMap<QString, int> expected{{"元日", 1}, {"週次", 60}, {"月次", 60}, {"毎日", 8}};
    QCOMPARE(byTitle, expected);
}

// The user picks a file with a repeating event in the main window, narrows the days and
// reads how many entries that makes before anything is written; then the closing message.
void TestCalendarImport::testMainWindowCommandImportsRepeatingEvents() {
    AppDirFixture app;
    // The script is in place before Main, so every message box the start-up or import shows has to
    // be one expected here.
    MessageBoxScript boxes;
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QAction* command = menuCommand(QStringLiteral("予定の読み込み…"));
    QVERIFY(command);
    const QString ics =
        writeCalendar(app.path(QStringLiteral("予定.ics")),
                      "BEGIN:VEVENT\r\nUID:s\r\nDTSTART;VALUE=DATE:20260101\r\n"
                      "SUMMARY:元日\r\nEND:VEVENT\r\n"
                      "BEGIN:VEVENT\r\nUID:r\r\nDTSTART:20260105T100000\r\n"
                      "DTEND:20260105T113000\r\nRRULE:FREQ=DAILY\r\nSUMMARY:朝会\r\n"
                      "END:VEVENT\r\nBEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\n");
    QVERIFY(!ics.isEmpty());

    QString countShown;
    whenModalOpens<QFileDialog>(
        [&](QFileDialog* dialog) {
            chooseFile(dialog, ics);
            whenModalOpens<QDialog>(
                [&](QDialog* range) {
                    range->findChild<QDateEdit*>(QStringLiteral("from"))
                        ->setDate(QDate(2026, 1, 5));
                    range->findChild<QDateEdit*>(QStringLiteral("to"))->setDate(QDate(2026, 1, 9));
                    // The label is read after both dates are set, so it shows the count for the
                    // narrowed days. That count is the one-off entry plus five mornings of 朝会,
                    // compared below with entryCountText(6, 5).
                    countShown = range->findChild<QLabel*>(QStringLiteral("entryCount"))->text();
                    range->accept();
                },
                QStringLiteral("repeatRangeDialog"));
        },
        QStringLiteral("calendarImportFileDialog"));
    // The closing message is expected before the trigger because it is modal. It reports the six
    // new entries and the one skipped VTODO.
    boxes.expect(calendar_import::doneText({6, 0, 0}, {{QStringLiteral("VTODO"), 1}}),
                 QMessageBox::Information, ui::APP_TITLE);
    command->trigger();
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(countShown, calendar_import::entryCountText(6, 5));
    QStringList expected{"2026-01-01|元日|||"};
    // "2026-01-0%1" only holds for the single-digit days 5 to 9 used here.
    for (int day = 5; day <= 9; ++day)
        expected.append(QStringLiteral("2026-01-0%1|朝会|||10:00–11:30").arg(day));
    QCOMPARE(bookEntries(app.databasePath()), expected);
}

// The browse window lists every entry and the entry window stands on a record with an edit
// not yet saved: after an import the grid lists the new entries, the entry window steps on
// to them, and the edit is still there to be saved.
void TestCalendarImport::testOpenWindowsShowImportedEntries() {
    AppDirFixture app;
    MessageBoxScript boxes;
    fixtures::insertRecords(app.databasePath(), {},
                            {{QDate(2026, 1, 2), "既存", "", "", "もとの本文"}});
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    ui::showWindowNormal<S_PRN>();
    S_PRN* browse = ui::loadedWindow<S_PRN>();
    // Clicking Command5 fills the grid with the one existing record. The test compares against
    // that count after the import.
    QTest::mouseClick(browse->Command5, Qt::LeftButton);
    QCOMPARE(browse->DBGrid1->model()->rowCount(), 1);
    ui::showWindowNormal<S_WRITE>();
    S_WRITE* entry = ui::loadedWindow<S_WRITE>();
    QCOMPARE(entry->Label1->text(), QStringLiteral("1"));
    entry->Text2->setFocus();
    // The keys typed into Text2 make an edit that is not saved, which the import must leave in the
    // window.
    QTest::keyClicks(entry->Text2, QStringLiteral(" added"));
    const QString edited = entry->Text2->toPlainText();

    const QString ics =
        writeCalendar(app.path(QStringLiteral("new.ics")),
                      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260105\r\n"
                      "SUMMARY:読み込んだ予定\r\nCATEGORIES:新しいキー\r\nEND:VEVENT\r\n");
    QVERIFY(!ics.isEmpty());
    boxes.expect(calendar_import::doneText({1, 0, 0}, {}), QMessageBox::Information, ui::APP_TITLE);
    importInMainWindow(ics);
    QVERIFY(boxes.verifyAllShown());

    // After the import the grid has the new row and the combo lists the new category. The entry
    // window is still on record 1 with its edit, and the title combo knows the imported title.
    QCOMPARE(browse->DBGrid1->model()->rowCount(), 2);
    QVERIFY(browse->DBCombo4->findText(QStringLiteral("新しいキー")) >= 0);
    QCOMPARE(entry->Label1->text(), QStringLiteral("1"));
    QCOMPARE(entry->Text2->toPlainText(), edited);
    QVERIFY(entry->DBCombo3->findText(QStringLiteral("読み込んだ予定")) >= 0);
    QTest::mouseClick(entry->Command7, Qt::LeftButton);
    QTest::mouseClick(entry->Command6, Qt::LeftButton);
    QCOMPARE(entry->DBCombo3->currentText(), QStringLiteral("読み込んだ予定"));
    // The edited text is stored with the old entry, and the imported entry is stored beside it, so
    // the edit survived the import.
    QCOMPARE(
        bookEntries(app.databasePath()),
        (QStringList{"2026-01-02|既存|||" + edited, "2026-01-05|読み込んだ予定|新しいキー||"}));
}

void TestCalendarImport::testMainWindowRefusesBrokenFileWithNothingWritten() {
    AppDirFixture app;
    MessageBoxScript boxes;
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    const QString ics =
        writeCalendar(app.path(QStringLiteral("broken.ics")),
                      "BEGIN:VEVENT\r\nUID:a\r\nDTSTART;VALUE=DATE:20260105\r\n"
                      "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:壊れた日付\r\n"
                      "END:VEVENT\r\n");
    QVERIFY(!ics.isEmpty());
    // The book's bytes are kept so that "nothing written" can be checked byte for byte.
    const QByteArray before = fileBytes(app.databasePath());
    boxes.expect(calendar_import::brokenText(ics, {10, false}), QMessageBox::Warning,
                 ui::APP_TITLE);
    whenModalOpens<QFileDialog>([&](QFileDialog* dialog) { chooseFile(dialog, ics); },
                                QStringLiteral("calendarImportFileDialog"));
    // This time from the keyboard.
    QVERIFY(menuCommand(QStringLiteral("予定の読み込み…")));
    auto* main = ui::loadedWindow<S_MAIN>();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(fileBytes(app.databasePath()), before);
}

// `mirte --import-ics` on a large file, killed at instants spread over its run: the book
// holds none of the file's entries or all of them, and opens whole.
void TestCalendarImport::testKilledImportLeavesTheBookBeforeOrWhole() {
    QTemporaryDir root;
    const QString appDir = root.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(appDir));
    // The program is copied into a directory of its own, and its book KDATA.mdb is created beside
    // it.
    QVERIFY(QFile::copy(MIRTE_PROGRAM_PATH, appDir + "/mirte"));
    const QString ics = root.filePath(QStringLiteral("large.ics"));
    constexpr int events = 30000;
    {
        QFile file(ics);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(generatedCalendar(events));
    }
    const QString book = appDir + "/KDATA.mdb";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_CONFIG_HOME point into the temporary root, so the child's settings stay there.
    environment.insert("HOME", root.path());
    environment.insert("XDG_CONFIG_HOME", root.filePath("config"));

    // How long a whole import takes here, so that the kills fall within it.
    fixtures::createDatabase(book);
    const QStringList indexes = indexDefinitions(book);
    QVERIFY(!indexes.isEmpty());
    QElapsedTimer clock;
    clock.start();
    {
        QProcess mirte;
        mirte.setProcessEnvironment(environment);
        mirte.start(appDir + "/mirte", {"--import-ics", ics});
        // The first run is not interrupted and gets up to 120 seconds. Its time sets when the
        // kills fall, and it must store all 30000 entries.
        QVERIFY(mirte.waitForFinished(120000));
        QCOMPARE(mirte.exitCode(), 0);
    }
    const qint64 whole = clock.elapsed();
    QCOMPARE(fixtures::storedIds(book, {}).size(), events);
    // A large import sets the indexes aside while it writes; the book has them all again.
    QCOMPARE(indexDefinitions(book), indexes);

    int before = 0;
    int after = 0;
    // The eight kills fall at whole·k/9 of the measured time. With whole = 9000 ms they come at
    // 1000, 2000, … 8000 ms, and each round starts from a fresh book.
    for (int kill = 1; kill <= 8; ++kill) {
        QFile::remove(book);
        fixtures::createDatabase(book);
        QProcess mirte;
        mirte.setProcessEnvironment(environment);
        mirte.start(appDir + "/mirte", {"--import-ics", ics});
        QVERIFY(mirte.waitForStarted());
        QTest::qWait(int(whole * kill / 9));
        mirte.kill();
        mirte.waitForFinished();
        // Each killed run must leave a book that passes its integrity check, holds either no
        // entries or all of them, and has every index again.
        QCOMPARE(fixtures::integrityCheck(book, {}), QStringLiteral("ok"));
        const qsizetype count = fixtures::storedIds(book, {}).size();
        QVERIFY2(count == 0 || count == events, qPrintable(QString::number(count)));
        QCOMPARE(indexDefinitions(book), indexes);
        // The rounds are tallied and logged, and neither tally has to be above zero, because how
        // far each run gets varies.
        ++(count == 0 ? before : after);
    }
    qInfo("kills before the commit: %d, after it: %d", before, after);
}

int main(int argc, char** argv) {
    // Days and times are judged on Japan's clock, whatever the machine's.
    qputenv("TZ", "Asia/Tokyo");
    QApplication app(argc, argv);
    TestCalendarImport test;
    // The command-line arguments go to qExec, so the usual QtTest options, such as choosing single
    // test functions, still apply.
    return QTest::qExec(&test, argc, argv);
}

#include "test_calendar_import.moc"
