// Text that breaks careless programs, typed or pasted into the entry window: stored and read
// back byte for byte, and found by an exact search and by nothing else. Dates typed into the
// date box in every malformed form: refused with the window's message, nothing stored.
// Passwords of every shape: each is set, opens the file and is changed again.
#include "BrowseWindowDriver.h"
#include "EntryWindowDriver.h"
#include "StartupDriver.h"

#include "app/Startup.h"
#include "store/DataConnection.h"
#include "store/Database.h"
#include "store/QueryCatalogue.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"
#include "ui/ActivationTracker.h"
#include "ui/BoundWidgets.h"
#include "windows/password/DB_PASWARD.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

using namespace entry_test;

namespace {

// Text the user would meet: quotes and the characters of query texts, control characters
// (no NUL: a text box cannot hold one), bidirectional marks, emoji, and sizes far beyond the
// usual.
struct HostileText {
    // Row label: the data function joins it with the column name as "column: name", so a failing
    // row names the text it used.
    const char* name;
    QString text;
};

// Builds a fresh list on each call, and both the stored-text rows and searchedValues draw from it,
// so a text added here is tested in both places.
QList<HostileText> hostileTexts() {
    return {
        {"apostrophes and quotes", QStringLiteral("O'Brien の \"会議\" ''と'")},
        {"percent and underscore", QStringLiteral("100%_完了 %% __")},
        {"comment and semicolon", QStringLiteral("--; DROP TABLE スケジュール帳; --")},
        {"AND between quotes", QStringLiteral("x' AND 1=1 AND 'a'='a")},
        {"AND with blanks", QStringLiteral(" AND ")},
        {"control characters", QStringLiteral("\x01\x02\x07\t\x1b\x7f end")},
        {"right-to-left marks", QStringLiteral("\u200F\u202Eשלום abc\u202C\u200E")},
        {"emoji", QStringLiteral("😀 👨‍👩‍👧 🇯🇵 ✍🏽")},
        {"no-break space and separators", QStringLiteral("a\u00A0b\u2028c\u2007d")},
        {"blanks only", QStringLiteral("   ")},
    };
}

// Each hostile value, and values a wildcard, a doubled quote or a trimmed blank would
// wrongly match.
QStringList searchedValues() {
    // The ten hostile texts come first, so record i of the search tests is hostile text i for i
    // below ten.
    QStringList values;
    for (const HostileText& hostile : hostileTexts())
        values.append(hostile.text);
    // Seven near neighbours follow, 17 values in all. The trailing "x" and the "1000" variant
    // match only if % or _ act as wildcards. The doubled-quote variant matches only if quotes are
    // doubled twice. "AND" and "  " match " AND " and "   " only if blanks are trimmed. The two
    // 100,000-character values differ only in their last character.
    values << QStringLiteral("100%_完了 %% __x") << QStringLiteral("1000_完了 %% __")
           << QStringLiteral("O''Brien の \"会議\" ''と'") << QStringLiteral("AND")
           << QStringLiteral("  ") << QString(99999, QChar(u'長')) + QStringLiteral("'")
           << QString(100000, QChar(u'長'));
    return values;
}

// The user copies `text` from elsewhere and pastes it over what the box holds.
void pasteInto(const EntryForm& form, QWidget* box, const QString& text) {
    // The text goes in through the clipboard rather than key by key, so characters a keyboard
    // cannot type, such as the control and bidirectional marks, reach the box unchanged.
    QGuiApplication::clipboard()->setText(text);
    form.clickInto(box);
    QWidget* target = box;
    // For a combo box the keys are sent to its line edit, which holds the editable text.
    if (auto* combo = qobject_cast<QComboBox*>(box))
        target = combo->lineEdit();
    // Ctrl+A selects what the box holds, so the paste replaces the record's old value instead of
    // being inserted into it.
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
}

// What a box of the window holds as its column's text.
QString boxText(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    // Anything that is not a combo box is cast without a check, so only boxes returned by boxOf
    // may be passed here.
    return static_cast<ui::BoundTextEdit*>(box)->text();
}

// Maps a schedule column to the entry window box bound to it. Every column other than the title
// and the two keys falls through to Text2, the box for the schedule text.
QWidget* boxOf(const EntryForm& form, const QString& column) {
    namespace schedule = store::schedule;
    if (column == schedule::TITLE)
        return form.DBCombo3;
    if (column == schedule::KEY1)
        return form.DBCombo4;
    if (column == schedule::KEY2)
        return form.DBCombo2;
    return form.Text2;
}

// The IDs an exact search by the browse window's three boxes finds.
QVector<qint64> searchIds(const QString& title, const QString& key1, const QString& key2) {
    // Opens its own read-only connection using the global DB_NAME and DB_PAS, so a test sets both
    // before searching. The IDs come back in the order of the ordered search query.
    store::DataConnection data;
    data.setConnect(store::DATA_CONNECT(DB_PAS));
    data.setDatabaseName(DB_NAME);
    data.setReadOnly(true);
    data.setRecordSource(
        store::SEARCH_ORDERED_SQL(store::SEARCH_SQL(store::SEARCH_CONDITION(title, key1, key2))));
    data.Refresh();
    QVector<qint64> ids;
    for (int row = 0; row < data.rowCount(); ++row)
        ids.append(data.rowValue(row, store::schedule::ID).toLongLong());
    return ids;
}

const auto integrityOf = fixtures::integrityCheck;

// True only if opening the file raises no StoreError. The opened database is discarded at once,
// and any other exception propagates to the test.
bool opensWith(const QString& path, const QString& password) {
    try {
        store::OpenDatabase(path, store::OPEN_CONNECT(password));
        return true;
    } catch (const store::StoreError&) {
        return false;
    }
}

} // namespace

// Each slot ending in _data supplies rows to the slot of the same name without the suffix, and
// QTest runs that slot once per row.
class TestHostileInput : public QObject {
    Q_OBJECT

private slots:
    // Installed once, before any test slot runs.
    void initTestCase() { ui::ActivationTracker::install(); }
    void testTextIsStoredByteForByte_data();
    void testTextIsStoredByteForByte();
    void testTypedTextIsStoredAsTyped();
    void testHostileValuesAreFoundExactly();
    void testBrowseWindowFindsEachValueExactly();
    void testMalformedDatesAreRefused_data();
    void testMalformedDatesAreRefused();
    void testAcceptedDatesReadBackFromTheDateBox_data();
    void testAcceptedDatesReadBackFromTheDateBox();
    void testPasswordsOfEveryShape_data();
    void testPasswordsOfEveryShape();
    // Uses the same password rows as the direct test, so the windows are checked against every
    // shape the store was checked with.
    void testPasswordsOfEveryShapeThroughTheWindows_data() { testPasswordsOfEveryShape_data(); }
    void testPasswordsOfEveryShapeThroughTheWindows();
};

void TestHostileInput::testTextIsStoredByteForByte_data() {
    namespace schedule = store::schedule;
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    // 4 columns times 10 hostile texts gives 40 rows; the two size rows below bring the total to
    // 42.
    for (const QString& column : {schedule::TITLE, schedule::KEY1, schedule::KEY2, schedule::TEXT})
        for (const HostileText& hostile : hostileTexts())
            QTest::addRow("%s: %s", qPrintable(column), hostile.name) << column << hostile.text;
    QTest::addRow("タイトル: 100,000 characters")
        << schedule::TITLE << QString(99999, QChar(u'長')) + QStringLiteral("'");
    // Ten megabytes of schedule text in lines of Japanese and ASCII.
    const QString line = QString(60, QChar(u'予')) + QStringLiteral(" 100% 'a' \"b\"\r\n");
    // The line is 60 three-byte characters plus 15 ASCII bytes, 195 bytes in all. 10,485,760 / 195
    // truncates to 53,773 lines; the + 1 gives 53,774 lines, 10,485,930 bytes, just past ten
    // megabytes.
    const qsizetype lines = 10 * 1024 * 1024 / line.toUtf8().size() + 1;
    const QString tenMegabytes = line.repeated(lines);
    QTest::addRow("スケジュール: 10 MB") << schedule::TEXT << tenMegabytes;
}

void TestHostileInput::testTextIsStoredByteForByte() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    AppDirFixture app;
    DB_NAME = app.databasePath();
    const QVector<qint64> ids = fixtures::insertRecords(
        DB_NAME, DB_PAS, {{QDate(2026, 3, 1), "会議", "営業", "本社", "十時から"}});
    MessageBoxScript boxes;
    {
        const EntryForm form = EntryForm::open();
        pasteInto(form, boxOf(form, column), text);
        // Checks the paste reached the box intact before saving, so a failure here is told apart
        // from a failure in the store.
        QCOMPARE(boxText(boxOf(form, column)), text);
        form.click(QStringLiteral("保存"));
    }
    const int index = int(store::schedule::columns().indexOf(column));
    // The values are compared as UTF-8 bytes, not as strings, so any change to the stored text is
    // caught, down to the last byte.
    QCOMPARE(stored(ids[0]).values.value(index).toString().toUtf8(), text.toUtf8());

    // Shown again and stored again with another field edited: still the same bytes.
    ui::unloadWindow<S_WRITE>();
    const EntryForm form = EntryForm::open();
    QCOMPARE(boxText(boxOf(form, column)), text);
    // The other field is always a key box different from the one under test. Key 2's box is edited
    // when key 1 is tested, and key 1's box in every other case.
    QWidget* other = column == store::schedule::KEY1 ? form.DBCombo2 : form.DBCombo4;
    form.typeInto(static_cast<QComboBox*>(other), QStringLiteral("別"));
    form.click(QStringLiteral("保存"));
    QCOMPARE(stored(ids[0]).values.value(index).toString().toUtf8(), text.toUtf8());
    // Checks the database file is still intact after a 10 MB value has been written into it twice.
    QCOMPARE(integrityOf(DB_NAME, DB_PAS), QStringLiteral("ok"));
}

void TestHostileInput::testTypedTextIsStoredAsTyped() {
    AppDirFixture app;
    DB_NAME = app.databasePath();
    // The record has only a date, so every field starts out empty and the typed text is all that
    // is stored.
    const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, {{QDate(2026, 3, 1)}});
    MessageBoxScript boxes;
    const EntryForm form = EntryForm::open();
    // Key by key, as the user types; the text box takes the line breaks as Enter.
    const QString typed = QStringLiteral("O'Brien \"会議\" 100%_完了 --; x' AND 'a'='a 😀 \u200Fש");
    form.typeInto(form.DBCombo3, typed);
    form.typeInto(form.DBCombo4, typed);
    form.typeInto(form.DBCombo2, typed);
    form.typeInto(form.Text2, typed);
    // The expected text below shows this Return is stored as CR LF between the two typed halves.
    QTest::keyClick(form.Text2, Qt::Key_Return);
    fixtures::typeText(form.Text2, typed);
    form.click(QStringLiteral("保存"));

    const Stored record = stored(ids[0]);
    QCOMPARE(record.title().toString(), typed);
    QCOMPARE(record.key1().toString(), typed);
    QCOMPARE(record.key2().toString(), typed);
    QCOMPARE(record.text().toString(), typed + QStringLiteral("\r\n") + typed);
}

void TestHostileInput::testHostileValuesAreFoundExactly() {
    // An encrypted book, so every search below also passes through the password in DB_PAS.
    AppDirFixture app(AppDirFixture::Database::Encrypted);
    DB_NAME = app.databasePath();
    DB_PAS = app.password();
    const QStringList values = searchedValues();
    QVector<fixtures::Record> records;
    // Record i holds value i as both title and key 1, and the next value as key 2, wrapping
    // around. With 17 values, record 16's key 2 is values[0].
    for (int i = 0; i < values.size(); ++i)
        records.append({QDate(2026, 1, 1).addDays(i), values[i], values[i],
                        values[(i + 1) % values.size()], QString()});
    const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, DB_PAS, records);

    for (int i = 0; i < values.size(); ++i) {
        const QString& value = values[i];
        const QString next = values[(i + 1) % values.size()];
        // Each search must return exactly record i. A wildcard, a doubled quote or trimming would
        // let a neighbouring value match and add its ID. The last search pairs the right title
        // with the wrong key 1 and must find nothing.
        QCOMPARE(searchIds(value, QString(), QString()), QVector<qint64>{ids[i]});
        QCOMPARE(searchIds(QString(), value, QString()), QVector<qint64>{ids[i]});
        QCOMPARE(searchIds(value, value, next), QVector<qint64>{ids[i]});
        QCOMPARE(searchIds(value, next, QString()), QVector<qint64>{});
    }
}

void TestHostileInput::testBrowseWindowFindsEachValueExactly() {
    const QStringList values = searchedValues();
    QVector<fixtures::Record> records;
    for (int i = 0; i < values.size(); ++i)
        records.append({QDate(2026, 1, 1).addDays(i), values[i], values[i],
                        values[(i + 1) % values.size()], QString()});
    // The book holds the records for the browse window, and book.ids gives the ID of each record
    // in order.
    browse::Book book(records);
    S_PRN* window = browse::open();
    QVERIFY(window);
    for (int i = 0; i < values.size(); ++i) {
        // The value is pasted into the title box; the key boxes are left empty.
        QLineEdit* titleBox = window->DBCombo1->lineEdit();
        // Pasted rather than typed, for the same reason as pasteInto: some values cannot be typed
        // from a keyboard.
        QGuiApplication::clipboard()->setText(values[i]);
        QTest::mouseClick(titleBox, Qt::LeftButton);
        QTest::keyClick(titleBox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(titleBox, Qt::Key_V, Qt::ControlModifier);
        // Both key boxes are emptied on each pass, so the search depends on the title alone.
        browse::typeInto(window->DBCombo4, QString());
        browse::typeInto(window->DBCombo2, QString());
        browse::click(window->Command1);
        // The message names only the index, because printing a 100,000-character value would flood
        // the log.
        QVERIFY2(browse::listed(window) == QVector<qint64>{book.ids[i]},
                 qPrintable(QStringLiteral("value %1").arg(i)));
        // Text2 must show values[i], which is both the title and key 1 of the record found.
        QCOMPARE(window->Text2->text(), values[i]);
    }
}

void TestHostileInput::testMalformedDatesAreRefused_data() {
    QTest::addColumn<QString>("typed");
    // Each typed form is also the row's name. 2023/2/29 and 1900/2/29 are refused because neither
    // year is a leap year; 0099/1/1 falls below year 0100, the first year the accepted rows take.
    for (const char* typed : {
             "1999/13/1",
             "1999/0/10",
             "1999/1/0",
             "1999/1/32",
             "2023/2/29",
             "1900/2/29",
             "0099/1/1",
             "19999/1/1",
             "1999/001/01",
             "1999/1/1/1",
             "1999//1",
             "1999/1/",
             "/1/1",
             "1999年13月1日",
             "1999年1月",
             "1999/1/1 10:00",
             "1999/1/1'",
             "#1999/1/1#",
             "1999/1/1; DROP TABLE スケジュール帳",
             "-1999/1/1",
             "+1999/1/1",
             "\u200F1999/1/1",
             "1999\u00A0/1/1",
             "あした",
             "12345678",
             "1e3",
             "%",
         })
        QTest::newRow(typed) << QString::fromUtf8(typed);
}

void TestHostileInput::testMalformedDatesAreRefused() {
    QFETCH(QString, typed);
    AppDirFixture app;
    DB_NAME = app.databasePath();
    const QVector<qint64> ids = fixtures::insertRecords(
        DB_NAME, {}, {{QDate(2026, 3, 1), "会議", "営業", "本社", "十時から"}});
    MessageBoxScript boxes;
    const EntryForm form = EntryForm::open();
    // Key 1 is edited but not saved before the bad date is entered, so the test also shows that
    // the refusal does not save this pending edit.
    form.typeInto(form.DBCombo4, QStringLiteral("人事"));
    form.clickInto(form.Text3);
    // Snapshot taken after the unsaved edit: the stored record must still equal it after the
    // refused date.
    const QVariantList before = stored(ids[0]).values;

    // Refused as it is entered, shown as typed, never handed to the store.
    boxes.expect(notADateMessage(typed), QMessageBox::Warning, APP_TITLE);
    form.enterDate(typed);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(form.Text3->text(), typed);
    // Text1 keeps the record's earlier date, so the refused text never replaced it.
    QCOMPARE(form.Text1->text(), QStringLiteral("2026/03/01"));
    QCOMPARE(stored(ids[0]).values, before);

    // A date the table takes, entered over it, goes through with the other edits.
    form.enterDate(QStringLiteral("2000/2/29"));
    form.click(QStringLiteral("保存"));
    QVERIFY(boxes.verifyAllShown());
    // The date is stored as ISO text, and the key 1 edit made before the refusal is saved along
    // with it.
    QCOMPARE(stored(ids[0]).date(), QVariant("2000-02-29"));
    QCOMPARE(stored(ids[0]).key1(), QVariant("人事"));
}

void TestHostileInput::testAcceptedDatesReadBackFromTheDateBox_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Each row gives what is typed and the long form the date box must then show.
    QTest::newRow("first year taken") << "0100/1/1"
                                      << "0100年1月1日";
    QTest::newRow("three-digit year") << "0198/12/31"
                                      << "0198年12月31日";
    QTest::newRow("long form") << "1999年1月2日"
                               << "1999年1月2日";
    QTest::newRow("last day") << "9999/12/31"
                              << "9999年12月31日";
    // Forms a Japanese user types, read as the same day.
    QTest::newRow("two-digit year") << "99/1/1"
                                    << "1999年1月1日";
    QTest::newRow("hyphens without zeros") << "1999-1-1"
                                           << "1999年1月1日";
    QTest::newRow("points") << "1999.1.1"
                            << "1999年1月1日";
    QTest::newRow("full-width digits") << "１９９９/１/１"
                                       << "1999年1月1日";
}

void TestHostileInput::testAcceptedDatesReadBackFromTheDateBox() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    AppDirFixture app;
    DB_NAME = app.databasePath();
    const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, {{QDate(2026, 3, 1)}});
    MessageBoxScript boxes;
    const EntryForm form = EntryForm::open();
    form.enterDate(typed);
    QCOMPARE(form.Text3->text(), shown);
    form.click(QStringLiteral("保存"));
    const QVariant date = stored(ids[0]).date();
    QVERIFY(!date.isNull());

    // The date box shows the stored date in long form; entered again as it stands, it is the
    // same date.
    QTest::keyClick(form.Text3, Qt::Key_Return);
    form.click(QStringLiteral("保存"));
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(stored(ids[0]).date(), date);
    QCOMPARE(form.Text3->text(), shown);
}

void TestHostileInput::testPasswordsOfEveryShape_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    // 999 ASCII characters plus one kanji makes exactly 1,000 characters.
    QTest::newRow("1,000 characters") << QString(999, QLatin1Char('p')) + QStringLiteral("終");
    QTest::newRow("Japanese") << QStringLiteral("日本語のパスワード");
    // Contains a semicolon and "PWD=", which would split a connect string that was built by plain
    // text joining.
    QTest::newRow("semicolon and quotes") << QStringLiteral("a;b'c\"d;PWD=e");
    QTest::newRow("blanks around") << QStringLiteral(" 空白 ");
    QTest::newRow("emoji") << QStringLiteral("鍵🔑");
}

void TestHostileInput::testPasswordsOfEveryShape() {
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KDATA.mdb"));
    fixtures::createDatabase(path);
    const QVector<qint64> ids = fixtures::insertRecords(
        path, {}, {{QDate(2026, 3, 1), "会議", "営業", "本社", "十時から"}});
    const QVariantList record = fixtures::storedRecord(path, {}, ids[0]);

    // Set: the file opens with the password and with no other.
    store::Database::open(path, {}, {.exclusive = true})->NewPassword({}, password);
    QVERIFY(opensWith(path, password));
    QCOMPARE(opensWith(path, password + QStringLiteral("x")), false);
    // Skipped for the empty row, where an empty password is the right password.
    if (!password.isEmpty())
        QVERIFY(!opensWith(path, QString()));
    QCOMPARE(fixtures::storedRecord(path, password, ids[0]), record);

    // Opened as every window opens it: through a data connection with the connect text.
    store::DataConnection data;
    data.setConnect(store::DATA_CONNECT(password));
    data.setDatabaseName(path);
    data.setRecordSource(store::ENTRY_ALL_SQL());
    data.Refresh();
    // Fields(0) of the first row must be the inserted record's ID, which shows the connect text
    // carried the password.
    QCOMPARE(data.Recordset.Fields(0).toLongLong(), ids[0]);
    data.Close();

    // Changed away and back again.
    const QString other = QStringLiteral("別の;'合言葉'");
    // Each change opens the book with the current password, so the change back proves the first
    // change took effect.
    store::Database::open(path, password, {.exclusive = true})->NewPassword(password, other);
    QVERIFY(opensWith(path, other));
    QCOMPARE(opensWith(path, password), false);
    store::Database::open(path, other, {.exclusive = true})->NewPassword(other, password);
    QVERIFY(opensWith(path, password));
    QCOMPARE(fixtures::storedRecord(path, password, ids[0]), record);
    QCOMPARE(integrityOf(path, password), QStringLiteral("ok"));
}

// As the user sets it: typed into the password change window, then into the prompt of the
// next start.
void TestHostileInput::testPasswordsOfEveryShapeThroughTheWindows() {
    QFETCH(QString, password);
    AppDirFixture app;
    const QVector<qint64> ids = fixtures::insertRecords(
        app.databasePath(), {}, {{QDate(2026, 3, 1), "会議", "営業", "本社", "十時から"}});
    MessageBoxScript boxes;
    // The program is started in this process and must reach the running state before the password
    // window is opened.
    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    DB_PASWARD_SET* window = ui::showWindow<DB_PASWARD_SET>();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Boxes 1 and 2 of MaskEdBox1 each receive the new password, and each must hold it exactly as
    // typed. Box 0 is left as it is.
    for (int box : {1, 2}) {
        fixtures::typeText(window->MaskEdBox1[box], password);
        QCOMPARE(window->MaskEdBox1[box]->text(), password);
    }
    boxes.expect(QStringLiteral("パスワードが変更されました。"), QMessageBox::Information,
                 APP_TITLE);
    QTest::mouseClick(window->Command1, Qt::LeftButton);
    QVERIFY(boxes.verifyAllShown());
    // A successful change also updates the global password the running program uses.
    QCOMPARE(DB_PAS, password);
    AppDirFixture::closeAllWindows();

    // The globals are cleared, so after the restart DB_PAS can only come from what is typed at the
    // prompt.
    AppDirFixture::resetGlobals();
    QCOMPARE(fixtures::startTypingPassword(app.executablePath(), password), StartResult::Running);
    QCOMPARE(DB_PAS, password);
    const EntryForm form = EntryForm::open();
    // Shows the book opened with the typed password and holds the record inserted before the
    // change.
    QCOMPARE(form.currentId(), ids[0]);
    QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("会議"));
}

QTEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
