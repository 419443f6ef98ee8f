// The entry window's loading, activation and unloading, its commits on entering the text box
// and the date box, and its date rules, driven as a user would over real database files.
#include "EntryWindowDriver.h"

#include "store/Dates.h"
#include "ui/ActivationTracker.h"
#include "ui/Twips.h"

#include <QDialog>

using namespace entry_test;

namespace {

// The records differ field by field so that the lists can be counted. The title repeats between
// the first and third records, giving two distinct titles. The second record leaves its second
// field empty. The last two fields are empty on the third record. The first record's text has two
// lines, joined by a carriage return and line feed. Dates run from 1 to 3 March 2026, so the first
// record is known by its date.
const QVector<fixtures::Record> THREE_RECORDS = {
    {QDate(2026, 3, 1), "会議", "営業", "本社", "十時から\r\n資料を持参"},
    {QDate(2026, 3, 2), "出張", "", "大阪", "新幹線"},
    {QDate(2026, 3, 3), "会議", "経理", "", ""},
};

} // namespace

// Each test builds its own application folder and points DB_NAME, and DB_PAS where the file is
// encrypted, at it before the window opens. The message box script is created before the window
// opens too, since loading and activation can already show boxes.
class TestEntryWindow : public QObject {
    Q_OBJECT

private slots:
    // Installed once for the whole run, before any window is shown, since several tests move the
    // activation between windows with activate().
    void initTestCase() { ui::ActivationTracker::install(); }

    // No records are inserted, so opening the window finds an empty table.
    void testEmptyTableGetsAFirstRecordDatedToday() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        MessageBoxScript boxes;

        const EntryForm form = EntryForm::open();

        // The window added exactly one record while it opened, and it shows that record.
        const QVector<qint64> ids = fixtures::storedIds(DB_NAME, {});
        QCOMPARE(ids.size(), 1);
        QCOMPARE(form.currentId(), ids[0]);
        // The record is stored with today's date in ISO form. The date box shows the same day in
        // long form.
        QCOMPARE(stored(ids[0]).date(), QVariant(isoToday()));
        QCOMPARE(form.Text3->text(), longToday());
        QVERIFY(form.hasFocus(form.Text2));
        // The add on activation does not refill the lists, which were empty.
        for (QComboBox* combo : {form.DBCombo3, form.DBCombo4, form.DBCombo2}) {
            // All three lists stay empty even though a record now exists, because the record added
            // on activation is not read back into them.
            QCOMPARE(combo->count(), 0);
            QCOMPARE(combo->currentText(), QString());
        }
    }

    void testLoadShowsTheFirstRecordAndTheLists() {
        AppDirFixture app(AppDirFixture::Database::Encrypted);
        DB_NAME = app.databasePath();
        DB_PAS = app.password();
        // The IDs come back in insertion order, so ids[0] is the record dated 1 March.
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, DB_PAS, THREE_RECORDS);
        MessageBoxScript boxes;

        const EntryForm form = EntryForm::open();

        QCOMPARE(form.window->windowTitle(), QStringLiteral("スケジュール記入"));
        // The window sits at 100 by 100 twips, converted to pixels the same way the program
        // converts them.
        QCOMPARE(form.window->pos(), ui::twipsPoint(100, 100));
        QCOMPARE(form.window->HelpContextID, 20);
        QCOMPARE(form.currentId(), ids[0]);
        // The date box shows the stored day in the long form, not in the form the record stores.
        QCOMPARE(form.Text3->text(), QStringLiteral("2026年3月1日"));
        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("会議"));
        QCOMPARE(form.DBCombo4->currentText(), QStringLiteral("営業"));
        QCOMPARE(form.DBCombo2->currentText(), QStringLiteral("本社"));
        // The stored line break arrives in the text box as a single line feed.
        QCOMPARE(form.Text2->toPlainText(), QStringLiteral("十時から\n資料を持参"));
        // Text1 holds the typed or picked date in short form, and it is never shown to the user.
        QVERIFY(!form.Text1->isVisible());
        QVERIFY(!form.Check1->isChecked());
        // The calendar starts on today, not on the record's date.
        QCOMPARE(form.Calendar1->selectedDate(), QDate::currentDate());
        QVERIFY(form.hasFocus(form.Text2));
        // Each list offers every value once; records without a value give one empty entry.
        QCOMPARE(EntryForm::items(form.DBCombo3).size(), 2);
        QVERIFY(EntryForm::items(form.DBCombo4).contains(QString()));
        // 本社 and 大阪 from two records, plus one empty item from the third record, make three items.
        QCOMPARE(EntryForm::items(form.DBCombo2).size(), 3);
        // Loading a table that has records adds none.
        QCOMPARE(fixtures::storedIds(DB_NAME, DB_PAS), ids);
    }

    // The handed-over ID either names the second record or names no record at all.
    void testRecordHandedOverThroughEditId_data() {
        QTest::addColumn<bool>("recordExists");
        QTest::newRow("existing record") << true;
        QTest::newRow("record no longer there") << false;
    }
    void testRecordHandedOverThroughEditId() {
        QFETCH(bool, recordExists);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        // ids.last() + 100 is an ID that none of the three inserted records has.
        EDIT_ID = recordExists ? ids[1] : ids.last() + 100;
        MessageBoxScript boxes;

        const EntryForm form = EntryForm::open();

        if (recordExists) {
            QCOMPARE(form.currentId(), ids[1]);
            QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("出張"));
            // The window holds that record alone.
            form.click(QStringLiteral("次"));
            QCOMPARE(form.currentId(), ids[1]);
            form.click(QStringLiteral("先頭"));
            QCOMPARE(form.currentId(), ids[1]);
            // Opening on an existing record adds nothing to the table.
            QCOMPARE(fixtures::storedIds(DB_NAME, {}), ids);
        } else {
            // Nothing is selected, so activation adds a record dated today.
            const QVector<qint64> now = fixtures::storedIds(DB_NAME, {});
            // Exactly one record was added, and it is the newest one.
            QCOMPARE(now.size(), ids.size() + 1);
            QCOMPARE(form.currentId(), now.last());
            QCOMPARE(stored(now.last()).date(), QVariant(isoToday()));
        }
    }

    // The record is chosen from EDIT_ID at load only. Later activations do not choose it again.
    void testQueryIsChosenOncePerLoad() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        EDIT_ID = ids[2];
        const EntryForm form = EntryForm::open();
        QCOMPARE(form.currentId(), ids[2]);

        // The browse window asks for another record while the window is open: it only comes
        // forward.
        auto* other = new OtherWindow;
        other->show();
        QVERIFY(activate(other));
        // Changing EDIT_ID while the window is loaded has no effect on what it shows.
        EDIT_ID = ids[0];
        // Opening again gives back the same window object rather than a new one.
        QCOMPARE(EntryForm::open().window, form.window);
        QCOMPARE(form.currentId(), ids[2]);
        // 先頭 stays on ids[2], which shows the record set still holds only the record chosen at
        // load.
        form.click(QStringLiteral("先頭"));
        QCOMPARE(form.currentId(), ids[2]);
    }

    // With the wrong password, both the add and the store fail, and each failure shows its own
    // warning.
    void testWrongPasswordShowsBothMessagesOnEveryActivation() {
        AppDirFixture app(AppDirFixture::Database::Encrypted);
        DB_NAME = app.databasePath();
        DB_PAS = QStringLiteral("wrong");
        MessageBoxScript boxes;
        // Both boxes are expected before the window opens, because activation shows them while it
        // loads.
        boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);
        boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);

        const EntryForm form = EntryForm::open();
        QVERIFY(boxes.verifyAllShown());
        // Label1 stays empty when no record could be read.
        QCOMPARE(form.Label1->text(), QString());

        auto* other = new OtherWindow;
        other->show();
        QVERIFY(activate(other));
        boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);
        boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
        // A second activation repeats both failures, and shows both boxes again.
        QVERIFY(activate(form.window));
        QVERIFY(boxes.verifyAllShown());
        // Read with the right password, the file still holds no record.
        QVERIFY(fixtures::storedIds(DB_NAME, app.password()).isEmpty());
    }

    // The rows cover the first, middle and last positions, and a table with a single record, so
    // the stored record is the one shown wherever it stands.
    void testEnteringTheTextBoxStoresPendingEdits_data() {
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<int>("position");
        QTest::newRow("first of three") << 3 << 0;
        QTest::newRow("middle of three") << 3 << 1;
        QTest::newRow("last of three") << 3 << 2;
        QTest::newRow("only record") << 1 << 0;
    }
    void testEnteringTheTextBoxStoresPendingEdits() {
        QFETCH(int, recordCount);
        QFETCH(int, position);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        // mid(0, recordCount) keeps the first recordCount records, so the "only record" row has
        // just the 会議 record.
        const QVector<qint64> ids =
            fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS.mid(0, recordCount));
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // Each 次 moves one record on, so after the loop the window shows ids[position].
        for (int i = 0; i < position; ++i)
            form.click(QStringLiteral("次"));

        form.typeInto(form.DBCombo3, QStringLiteral("打合せ"));
        form.typeInto(form.DBCombo2, QStringLiteral("東京"));
        // Typing into the lists stores nothing by itself.
        QCOMPARE(stored(ids[position]).title(), QVariant(THREE_RECORDS[position].title));
        // Entering the text box is the commit that writes both typed values.
        form.clickInto(form.Text2);

        // The commit does not move the window off the record it wrote.
        QCOMPARE(form.currentId(), ids[position]);
        QCOMPARE(stored(ids[position]).title(), QVariant("打合せ"));
        QCOMPARE(stored(ids[position]).key2(), QVariant("東京"));
        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("打合せ"));
    }

    // text1 keeps the date exactly as typed, while text3 is its long form. Enter moves the focus
    // to DBCombo3, and Tab moves it to Command3.
    void testDateEntry_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("storedDate");
        QTest::newRow("short date, Enter") << "1999/12/1" << int(Qt::Key_Return) << "1999/12/1"
                                           << "1999年12月1日"
                                           << "DBCombo3"
                                           << "1999-12-01";
        QTest::newRow("long date, Enter") << "2001年2月3日" << int(Qt::Key_Return) << "2001年2月3日"
                                          << "2001年2月3日"
                                          << "DBCombo3"
                                          << "2001-02-03";
        QTest::newRow("ISO date, keypad Enter")
            << "2001-02-03" << int(Qt::Key_Enter) << "2001-02-03"
            << "2001年2月3日"
            << "DBCombo3"
            << "2001-02-03";
        // Leaving by Tab takes the date as Enter does, and goes on to the next control.
        QTest::newRow("short date, Tab") << "1999/12/1" << int(Qt::Key_Tab) << "1999/12/1"
                                         << "1999年12月1日"
                                         << "Command3"
                                         << "1999-12-01";
    }
    void testDateEntry() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, text1);
        QFETCH(QString, text3);
        QFETCH(QString, focus);
        QFETCH(QString, storedDate);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();

        // The date is typed into the date box and the given key is pressed.
        form.enterDate(typed, Qt::Key(key));

        QCOMPARE(form.Text1->text(), text1);
        QCOMPARE(form.Text3->text(), text3);
        QCOMPARE(form.focusName(), focus);
        // The date reaches the table at the next store.
        QCOMPARE(stored(ids[0]).date(), QVariant("2026-03-01"));
        form.clickInto(form.Text2);
        // Entering the text box stores the record, and the date goes with it.
        QCOMPARE(stored(ids[0]).date(), QVariant(storedDate));
        QCOMPARE(form.currentId(), ids[0]);
    }

    // A store that refuses the user's edits: each commit says so in the Part's words and keeps
    // the edits where they were typed.
    void testStoreRefusingAnEdit_data() {
        // The date box commits with a message of its own. Both other commits use the save message.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("entering the text box") << "Text2" << SAVE_MESSAGE;
        QTest::newRow("entering the date box") << "Text3" << DATE_BOX_MESSAGE;
        QTest::newRow("保存") << "保存" << SAVE_MESSAGE;
    }
    void testStoreRefusingAnEdit() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        // The refusal is set up on the table after the records are in. REFUSED_KEY, typed below,
        // is the edit it turns down, and the title typed beside it shows that none of the edit is
        // stored.
        refuseKeyOnUpdate(DB_NAME, {});
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.typeInto(form.DBCombo3, QStringLiteral("研修"));
        form.typeInto(form.DBCombo4, REFUSED_KEY);

        // Exactly one warning is expected, whichever way the commit is made.
        boxes.expect(message, QMessageBox::Warning, APP_TITLE);
        if (action == QStringLiteral("Text2"))
            form.clickInto(form.Text2);
        else if (action == QStringLiteral("Text3"))
            form.clickInto(form.Text3);
        else
            form.click(action);
        // The store refused the commit, so the message box is the only effect so far.
        QVERIFY(boxes.verifyAllShown());

        // Nothing is stored; the edits stay where they were typed.
        const Stored record = stored(ids[0]);
        // Neither the title nor the refused key reached the table.
        QCOMPARE(record.title(), QVariant("会議"));
        QCOMPARE(record.key1(), QVariant("営業"));
        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("研修"));
        QCOMPARE(form.DBCombo4->currentText(), REFUSED_KEY);
        QCOMPARE(form.currentId(), ids[0]);
        // The focus stays in the box that was entered. 保存 is a button, so there is no box whose
        // focus could be checked.
        if (action != QStringLiteral("保存"))
            QCOMPARE(form.focusName(), action);
    }

    // A typed text that is no date is refused the moment the user enters it or leaves the date
    // box, once, in words that name it; the focus stays in the date box with the text
    // selected, and the click that would have left the box does nothing.
    void testDateThatIsNoDateIsRefusedAtOnce_data() {
        // Each row pairs text that is no date (an impossible day, a thirteenth month, or a word)
        // with one way of leaving the date box.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leaving");
        QTest::newRow("Enter") << "2026/2/30"
                               << "Enter";
        QTest::newRow("Tab") << "2026/2/30"
                             << "Tab";
        QTest::newRow("a click into the title") << "あした"
                                                << "DBCombo3";
        QTest::newRow("a click into the text") << "2026/13/1"
                                               << "Text2";
        QTest::newRow("保存") << "2026/2/30"
                              << "保存";
        QTest::newRow("次") << "R8.2.30"
                            << "次";
        QTest::newRow("追加") << "2026/2/30"
                              << "追加";
        QTest::newRow("a day picked in the calendar") << "2026/2/30"
                                                      << "Calendar1";
    }
    void testDateThatIsNoDateIsRefusedAtOnce() {
        QFETCH(QString, typed);
        QFETCH(QString, leaving);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // Check1 is ticked so that picking a day in the calendar would change the date if it were
        // not refused.
        form.Check1->setChecked(true);
        // Typing into the date box first enters it, and entering it commits what the record had
        // pending.
        form.typeInto(form.Text3, typed);
        // Entering the date box stored what there was to store.
        const QVariantList before = stored(ids[0]).values;

        // The message names the typed text itself, so each row expects its own words.
        boxes.expect(notADateMessage(typed), QMessageBox::Warning, APP_TITLE);
        // Enter and Tab act on the date box itself. Each other way of leaving is a click
        // elsewhere.
        const auto leave = [&] {
            if (leaving == QStringLiteral("Enter") || leaving == QStringLiteral("Tab"))
                QTest::keyClick(form.Text3,
                                leaving == QStringLiteral("Tab") ? Qt::Key_Tab : Qt::Key_Return);
            else if (leaving == QStringLiteral("DBCombo3"))
                form.clickInto(form.DBCombo3);
            else if (leaving == QStringLiteral("Text2"))
                form.clickInto(form.Text2);
            else if (leaving == QStringLiteral("Calendar1"))
                form.pickDay(QDate(2026, 5, 5));
            else
                form.click(leaving);
        };
        leave();
        QVERIFY(boxes.verifyAllShown());

        QCOMPARE(form.focusName(), QStringLiteral("Text3"));
        // The selection is checked with retries while events are processed, so it may be made
        // after the box is shown.
        QTRY_COMPARE(form.Text3->selectedText(), typed);
        // Text1 still holds the record's date in short form. The refused text never reached it.
        QCOMPARE(form.Text1->text(), QStringLiteral("2026/03/01"));
        // Nothing was stored, moved, added or picked.
        QCOMPARE(stored(ids[0]).values, before);
        QCOMPARE(form.currentId(), ids[0]);
        QCOMPARE(fixtures::storedIds(DB_NAME, {}), ids);

        // The date mended, the box is left as any date is: the record takes it.
        fixtures::typeText(form.Text3, QStringLiteral("2026/2/28"));
        QTest::keyClick(form.Text3, Qt::Key_Tab);
        // The mended date shows no box.
        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(form.Text3->text(), QStringLiteral("2026年2月28日"));
        // 保存 is what stores the mended date; leaving the box alone did not.
        form.click(QStringLiteral("保存"));
        QCOMPARE(stored(ids[0]).date(), QVariant("2026-02-28"));
    }

    // Told once, the user may leave the unmended text behind: the box goes back to the
    // record's date, which is what is stored, and the command they clicked acts.
    void testDateThatIsNoDateLeftAgainShowsTheRecordsDate() {
        // The title says the record's date is shown. Nothing else in the test checks that detail.
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.typeInto(form.Text3, QStringLiteral("あした"));
        boxes.expect(notADateMessage(QStringLiteral("あした")), QMessageBox::Warning, APP_TITLE);
        // The first 次 is refused, so the window stays on the first record.
        form.click(QStringLiteral("次"));
        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(form.currentId(), ids[0]);
        // The event loop runs between two clicks of the user.
        QCoreApplication::processEvents();

        // The second 次 is not refused again: the window moves on without a second message.
        form.click(QStringLiteral("次"));

        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(form.currentId(), ids[1]);
        // The date box now shows the second record's date, 2 March, not the abandoned text.
        QCOMPARE(form.Text3->text(), QStringLiteral("2026年3月2日"));
        // The first record keeps its own date, so the unmended text was never stored.
        QCOMPARE(stored(ids[0]).date(), QVariant("2026-03-01"));
    }

    // However the date box is left after a date was typed, the record takes the date, as with
    // Enter; the command clicked then acts on it.
    void testDateLeftAnyWayIsTaken_data() {
        // The rows cover clicks into other boxes, three command buttons, and closing the window.
        QTest::addColumn<QString>("leaving");
        QTest::newRow("a click into the title") << "DBCombo3";
        QTest::newRow("a click into the text") << "Text2";
        QTest::newRow("保存") << "保存";
        QTest::newRow("次") << "次";
        QTest::newRow("追加") << "追加";
        QTest::newRow("the window closed") << "close";
    }
    void testDateLeftAnyWayIsTaken() {
        QFETCH(QString, leaving);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // Reiwa 8 is 2026, so R8.12.31 is 31 December 2026, the date every row expects to find
        // stored.
        form.typeInto(form.Text3, QStringLiteral("R8.12.31"));

        if (leaving == QStringLiteral("DBCombo3") || leaving == QStringLiteral("Text2")) {
            // The cast gives both branches of the conditional the same type, QWidget*.
            form.clickInto(leaving == QStringLiteral("Text2") ? static_cast<QWidget*>(form.Text2)
                                                              : form.DBCombo3);
            QCOMPARE(form.focusName(), leaving);
            QCOMPARE(form.Text3->text(), QStringLiteral("2026年12月31日"));
            // A click into another box takes the date but does not store it, so 保存 stores it.
            form.click(QStringLiteral("保存"));
        } else if (leaving == QStringLiteral("close")) {
            form.window->close();
            // Closing unloads the window. Its bound fields, the date among them, are written as it
            // goes.
            QCOMPARE(ui::loadedWindow<S_WRITE>(), nullptr);
        } else {
            form.click(leaving);
        }

        QVERIFY(boxes.verifyAllShown());
        // Every way of leaving has stored 31 December 2026 on the first record.
        QCOMPARE(stored(ids[0]).date(), QVariant("2026-12-31"));
        if (leaving == QStringLiteral("次"))
            QCOMPARE(form.currentId(), ids[1]);
        if (leaving == QStringLiteral("追加"))
            QCOMPARE(fixtures::storedIds(DB_NAME, {}).size(), 4);
    }

    // Dates as a Japanese user types them: full-width, two-digit years, other separators and
    // era years, each era at its first day and the day before it. An empty storedDate means
    // the form is refused when the record is stored.
    void testTypedDateForms_data() {
        // An empty storedDate marks a typed form that must be refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("storedDate");
        // Two-digit years show the pivot: 00 to 29 mean 2000 to 2029, and 30 to 99 mean 1930 to
        // 1999. Each era is accepted up to its last day and refused on the next era's first day
        // under its own name. Era year 0, an unknown era letter, mixed separators, a three-digit
        // year and mixed date styles are all refused.
        const QList<std::pair<const char*, const char*>> forms = {
            {"２０２６／１２／１３", "2026-12-13"},
            {"２０２６年１２月１３日", "2026-12-13"},
            {"2026-12-13", "2026-12-13"},
            {"2026.1.5", "2026-01-05"},
            {"99/1/1", "1999-01-01"},
            {"29/12/31", "2029-12-31"},
            {"30/1/1", "1930-01-01"},
            {"00年1月1日", "2000-01-01"},
            {"令和8年12月13日", "2026-12-13"},
            {"平成11年1月1日", "1999-01-01"},
            {"R8/12/13", "2026-12-13"},
            {"H11.1.1", "1999-01-01"},
            {"r8-12-13", "2026-12-13"},
            {"Ｒ８／１２／１３", "2026-12-13"},
            {"明治元年1月1日", "1868-01-01"},
            {"明治45年7月29日", "1912-07-29"},
            {"明治45年7月30日", ""},
            {"大正元年7月29日", ""},
            {"大正元年7月30日", "1912-07-30"},
            {"T15/12/24", "1926-12-24"},
            {"大正15年12月25日", ""},
            {"昭和元年12月24日", ""},
            {"昭和元年12月25日", "1926-12-25"},
            {"昭和64年1月7日", "1989-01-07"},
            {"昭和64年1月8日", ""},
            {"平成元年1月7日", ""},
            {"平成元年1月8日", "1989-01-08"},
            {"平成31年4月30日", "2019-04-30"},
            {"平成31年5月1日", ""},
            {"令和元年4月30日", ""},
            {"令和元年5月1日", "2019-05-01"},
            {"令和0年5月1日", ""},
            {"慶応4年1月1日", ""},
            {"X8/12/13", ""},
            {"2026/12-13", ""},
            {"2026/2/30", ""},
            {"026/1/1", ""},
            {"H11年1.1", ""},
        };
        // Each row is named by its typed text.
        for (const auto& [typed, storedDate] : forms)
            QTest::newRow(typed) << QString::fromUtf8(typed) << QString::fromUtf8(storedDate);
        // Month and day alone mean a day of the current year.
        const QString thisYear = QString::number(QDate::currentDate().year());
        // A month and day without a year are refused if the day does not exist, such as 2/30, or
        // if the month is out of range, such as 13/1. 12-13 is refused even though 2026-12-13 is
        // accepted with a year.
        const QList<std::pair<QString, QString>> withoutYear = {
            {"12/13", thisYear + "-12-13"},
            {"１／５", thisYear + "-01-05"},
            {"12月3日", thisYear + "-12-03"},
            {"2/30", ""},
            {"13/1", ""},
            {"12-13", ""},
        };
        // qPrintable gives the row name as the 8-bit text that newRow takes.
        for (const auto& [typed, storedDate] : withoutYear)
            QTest::newRow(qPrintable(typed)) << typed << storedDate;
    }
    void testTypedDateForms() {
        QFETCH(QString, typed);
        QFETCH(QString, storedDate);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // A refused form shows its message on entry. The text stays as typed, and the record keeps
        // 1 March.
        if (storedDate.isEmpty()) {
            // Refused at once, and left as typed for the user to mend; the record keeps its
            // date.
            boxes.expect(notADateMessage(typed), QMessageBox::Warning, APP_TITLE);
            form.enterDate(typed);
            QVERIFY(boxes.verifyAllShown());
            QCOMPARE(form.Text3->text(), typed);
            QCOMPARE(form.Text1->text(), QStringLiteral("2026/03/01"));
            // 保存 shows no further message, and the stored date is still 1 March.
            form.click(QStringLiteral("保存"));
            QCOMPARE(stored(ids[0]).date(), QVariant("2026-03-01"));
            return;
        }
        form.enterDate(typed);
        // Shown at once in long form, as every date is shown, and stored as that day.
        const QDate day = QDate::fromString(storedDate, Qt::ISODate);
        QCOMPARE(form.Text3->text(), store::dates::longText(day));
        // Entering the text box is the store that writes the taken date.
        form.clickInto(form.Text2);
        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(stored(ids[0]).date(), QVariant(storedDate));
    }

    // After a refused commit, the focus comes back to the text box. Only an activation from
    // another window commits again.
    void testFocusComingBackAfterAMessageStoresNothingMore() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        // The refusal is set up after the records are inserted, so inserting them is not refused.
        refuseKeyOnUpdate(DB_NAME, {});
        const EntryForm form = EntryForm::open();
        form.typeInto(form.DBCombo4, REFUSED_KEY);
        boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
        form.clickInto(form.Text2);
        QVERIFY(boxes.verifyAllShown());

        // A box of the program takes the focus and gives it back: no second commit.
        auto* box = new QDialog(form.window);
        box->show();
        QVERIFY(activate(box));
        // Deleting the dialog hands the activation back before the form is activated again.
        delete box;
        QVERIFY(activate(form.window));
        QVERIFY(form.hasFocus(form.Text2));
        // No second save message: the refused edit was not committed again.
        QVERIFY(boxes.verifyAllShown());

        // Coming back from another window of the program is an activation: it commits again.
        auto* other = new OtherWindow;
        other->show();
        QVERIFY(activate(other));
        boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
        QVERIFY(activate(form.window));
        QVERIFY(boxes.verifyAllShown());
    }

    // Only a ticked Check1 lets a picked day become the record's date. Unticked, the calendar
    // moves but both date boxes keep 1 March.
    void testCalendarPick_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<QString>("storedDate");
        QTest::newRow("click, ticked") << true << false << "2026/04/15"
                                       << "2026年4月15日"
                                       << "2026-04-15";
        QTest::newRow("Enter, ticked") << true << true << "2026/04/15"
                                       << "2026年4月15日"
                                       << "2026-04-15";
        QTest::newRow("click, unticked") << false << false << "2026/03/01"
                                         << "2026年3月1日"
                                         << "2026-03-01";
    }
    void testCalendarPick() {
        QFETCH(bool, ticked);
        QFETCH(bool, byEnter);
        QFETCH(QString, text1);
        QFETCH(QString, text3);
        QFETCH(QString, storedDate);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        if (ticked)
            QTest::mouseClick(form.Check1, Qt::LeftButton, {},
                              QPoint(6, form.Check1->height() / 2));
        QCOMPARE(form.Check1->isChecked(), ticked);

        const QDate day(2026, 4, 15);
        if (byEnter) {
            form.Calendar1->setSelectedDate(day);
            // The day grid of the calendar is its child table view. Return pressed there picks the
            // selected day just as a click does.
            auto* days = form.Calendar1->findChild<QTableView*>();
            days->setFocus();
            QTest::keyClick(days, Qt::Key_Return);
        } else {
            form.pickDay(day);
        }

        // The calendar shows the picked day whether or not the pick changed the date.
        QCOMPARE(form.Calendar1->selectedDate(), day);
        QCOMPARE(form.Text1->text(), text1);
        QCOMPARE(form.Text3->text(), text3);
        // 保存 is the store. A picked day is only written to the table by it.
        form.click(QStringLiteral("保存"));
        QCOMPARE(stored(ids[0]).date(), QVariant(storedDate));
    }

    // 今日を表示 moves the calendar to today but leaves the date picked into the record.
    void testTodayButtonMovesOnlyTheCalendar() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // Ticked first, so that picking 20 January 2025 below changes the record's date.
        QTest::mouseClick(form.Check1, Qt::LeftButton, {}, QPoint(6, form.Check1->height() / 2));
        form.pickDay(QDate(2025, 1, 20));

        form.click(QStringLiteral("今日を表示"));

        QCOMPARE(form.Calendar1->selectedDate(), QDate::currentDate());
        QCOMPARE(form.Calendar1->yearShown(), QDate::currentDate().year());
        QCOMPARE(form.Calendar1->monthShown(), QDate::currentDate().month());
        // Both date boxes keep the picked day, not today.
        QCOMPARE(form.Text1->text(), QStringLiteral("2025/01/20"));
        QCOMPARE(form.Text3->text(), QStringLiteral("2025年1月20日"));
        form.click(QStringLiteral("保存"));
        // 保存 stores the picked day, which shows the button changed no date.
        QCOMPARE(stored(ids[0]).date(), QVariant("2025-01-20"));
    }

    // The tab order starts from DBCombo3 and runs through every control.
    void testTabVisitsTheControlsInOrder() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.clickInto(form.DBCombo3);
        // Eighteen steps go round the whole order, and the last one comes back to DBCombo3.
        const QStringList expected = {"DBCombo4", "DBCombo2",  "Text2",    "Check1",   "Calendar1",
                                      "Command1", "Text3",     "Command3", "Command4", "Command5",
                                      "Command6", "Command7",  "Command8", "Command9", "Command10",
                                      "Command2", "Command11", "DBCombo3"};
        QStringList visited;
        // Each step presses Tab once on whatever control has the focus, and records where the
        // focus lands.
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(form.focus(), Qt::Key_Tab);
            visited.append(form.focusName());
        }
        QCOMPARE(visited, expected);
    }

    // The window is closed by its 終了 button, by its close box, or by being unloaded from outside.
    void testClosingWritesTheBoundFields_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("終了") << "終了";
        QTest::newRow("close box") << "close";
        QTest::newRow("unloaded by another window") << "unload";
    }
    void testClosingWritesTheBoundFields() {
        QFETCH(QString, how);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // The second record is edited, so a write that lands on the first record fails.
        form.click(QStringLiteral("次"));
        form.enterDate(QStringLiteral("2026/5/5"));
        form.typeInto(form.DBCombo3, QStringLiteral("納品"));
        form.typeInto(form.DBCombo4, QStringLiteral("製造"));

        if (how == QStringLiteral("close"))
            form.window->close();
        else if (how == QStringLiteral("unload"))
            ui::unloadWindow<S_WRITE>();
        else
            form.click(how);
        // Every way of closing leaves no entry window loaded.
        QCOMPARE(ui::loadedWindow<S_WRITE>(), nullptr);

        // The date and both typed values are written, and DBCombo2 keeps the stored 大阪 that it
        // showed.
        const Stored record = stored(ids[1]);
        QCOMPARE(record.title(), QVariant("納品"));
        QCOMPARE(record.key1(), QVariant("製造"));
        QCOMPARE(record.date(), QVariant("2026-05-05"));
        QCOMPARE(record.key2(), QVariant("大阪"));

        // Opened again, the window shows what was stored.
        const EntryForm again = EntryForm::open();
        again.click(QStringLiteral("次"));
        QCOMPARE(again.DBCombo3->currentText(), QStringLiteral("納品"));
        QCOMPARE(again.Text3->text(), QStringLiteral("2026年5月5日"));
        // The new key1 value is in the list after loading, since the list is read from the stored
        // records.
        QVERIFY(EntryForm::items(again.DBCombo4).contains(QStringLiteral("製造")));
    }

    // Closed with a typed text that is no date, the window says so, keeps the record's date and
    // closes; the other edits are written all the same.
    void testClosingWithADateThatIsNoDateKeepsTheOtherEdits() {
        // The close is not stopped by the refused date. The message is shown and the window
        // unloads.
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.typeInto(form.DBCombo3, QStringLiteral("納品"));
        form.typeInto(form.DBCombo2, QStringLiteral("京都"));
        // Typing into the date box enters it, which commits the two list edits typed before it.
        form.typeInto(form.Text3, QStringLiteral("あした"));
        boxes.expect(notADateMessage(QStringLiteral("あした")), QMessageBox::Warning, APP_TITLE);

        form.window->close();

        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(ui::loadedWindow<S_WRITE>(), nullptr);
        const Stored record = stored(ids[0]);
        QCOMPARE(record.title(), QVariant("納品"));
        QCOMPARE(record.key2(), QVariant("京都"));
        // The record keeps 1 March, because the refused text is dropped at close.
        QCOMPARE(record.date(), QVariant("2026-03-01"));
    }
};

// QTEST_MAIN supplies the test program's main, which runs the private slots above in the order
// they are declared.
QTEST_MAIN(TestEntryWindow)
#include "test_entry_window.moc"
