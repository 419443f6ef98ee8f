// The browse window driven as a user does, over real KDATA.mdb files: what it lists when it
// opens and becomes active again, all records, the day filter, moving through the grid, the
// hand-over to the entry window and the enlarged view, help, closing, and a database that
// cannot be read.
#include "BrowseWindowDriver.h"
#include "MessageBoxScript.h"
#include "WindowHelpers.h"

#include "store/Database.h"
#include "ui/ActivationTracker.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/entry/S_WRITE.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace browse;
using Kind = AppDirFixture::Database;

namespace {

// Gives the text as the text boxes are expected to show it, with each CRLF turned into LF; the
// record itself is not changed, because the replace works on a copy.
QString shownText(const fixtures::Record& record) {
    return QString(record.text).replace("\r\n", "\n");
}

// Collects every entry of the box's drop-down list in list order, apart from whatever text is
// typed in the box.
QStringList items(QComboBox* box) {
    QStringList values;
    for (int i = 0; i < box->count(); ++i)
        values.append(box->itemText(i));
    return values;
}

} // namespace

// Each test builds a Book of records and opens the browse window with open(). It then checks the
// window's widgets and the shared values EDIT_ID, S_PRN::RELOAD_FLG and SEARCH_SQL, which outlive
// a single window.
class TestBrowseWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test, so the tracker is in place for every activation that the
    // tests below perform.
    void initTestCase() { ui::ActivationTracker::install(); }

    // Covers the plain and the encrypted file, and a book with nothing dated today, which makes
    // the list start out empty.
    void testOpeningListsTodaysRecords_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("recordsToday");
        QTest::newRow("plain file, records today") << int(Kind::Plain) << true;
        QTest::newRow("encrypted file, records today") << int(Kind::Encrypted) << true;
        QTest::newRow("no record today") << int(Kind::Plain) << false;
    }

    void testOpeningListsTodaysRecords() {
        QFETCH(int, kind);
        QFETCH(bool, recordsToday);
        QVector<fixtures::Record> records = scheduleBook();
        if (!recordsToday)
            records.remove(0, 4); // the records dated today and the one without a date
        Book book(records, Kind(kind));
        // open() can return null, so every test checks the window before it touches it.
        S_PRN* window = open();
        QVERIFY(window);

        QCOMPARE(window->windowTitle(), QStringLiteral("スケジュール表示／修正"));
        QCOMPARE(window->pos(), QPoint(ui::twips(100), ui::twips(100)));
        QCOMPARE(window->HelpContextID, 20);
        // Only records 0 and 2 are dated today; the grid order is not fixed at load, so both sides
        // are compared sorted.
        const QVector<qint64> expected =
            recordsToday ? QVector<qint64>{book.ids[0], book.ids[2]} : QVector<qint64>{};
        QCOMPARE(sorted(listed(window)), expected);
        // Text1 follows the first listed record, and stays empty when nothing is listed.
        QCOMPARE(window->Text1->toPlainText(),
                 listed(window).isEmpty() ? QString()
                                          : shownText(book.record(listed(window).first())));
        // The boxes are empty, their lists hold the values of the whole table.
        for (ui::BoundComboBox* box : {window->DBCombo1, window->DBCombo4, window->DBCombo2})
            QCOMPARE(box->currentText(), QString());
        // The title list holds each distinct title of the whole table, not only of the listed
        // records; both sides are sorted so that order does not matter.
        QStringList titles = items(window->DBCombo1);
        titles.sort();
        QStringList stored;
        for (const fixtures::Record& r : records)
            if (!stored.contains(r.title))
                stored.append(r.title);
        stored.sort();
        QCOMPARE(titles, stored);
        QCOMPARE(window->Calendar1->selectedDate(), today());
        QVERIFY(!window->Check1->isChecked());
        QVERIFY(window->SEARCH_SQL.isEmpty());
    }

    // Reactivation must reread the drop-down lists without touching the typed values, the grid or
    // the current row.
    void testLaterActivationRefreshesTheListsAndKeepsTheTypedValues() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // Row 1 becomes current, and its text is kept for the check after reactivation.
        clickRow(window, 1);
        const QString text = window->Text1->toPlainText();
        // Meanwhile the entry window saves a record with a new title.
        fixtures::insertRecords(DB_NAME, DB_PAS, {{today(), "新企画", "企画", "横浜", "打合せ"}});

        // The user types search values, one box left empty.
        typeInto(window->DBCombo1, "出張");
        typeInto(window->DBCombo4, "開");

        // Moving activation to another window and back is what triggers the refresh on
        // reactivation.
        QVERIFY(activate(ui::showWindow<OtherWindow>()));
        QVERIFY(activate(window));
        // The title and second key of the record inserted meanwhile now appear in the lists, so
        // the lists were read again.
        QVERIFY(items(window->DBCombo1).contains("新企画"));
        QVERIFY(items(window->DBCombo2).contains("横浜"));
        // The boxes keep what the user typed, and a search looks for just that.
        QCOMPARE(window->DBCombo1->currentText(), QStringLiteral("出張"));
        QCOMPARE(window->DBCombo4->currentText(), QStringLiteral("開"));
        QCOMPARE(window->DBCombo2->currentText(), QString());
        // The grid keeps its list and its current record.
        QCOMPARE(sorted(listed(window)), (QVector<qint64>{book.ids[0], book.ids[2]}));
        QCOMPARE(window->Text1->toPlainText(), text);
        QCOMPARE(window->DBGrid1->currentIndex().row(), 1);
        // Completing the first key to "開発" alongside the title "出張" leaves record 1 as the only
        // match.
        typeInto(window->DBCombo4, "開発");
        click(window->Command1);
        QCOMPARE(listed(window), QVector<qint64>{book.ids[1]});
    }

    void testTabMovesThroughTheControlsInOrder() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        const QList<QWidget*> controls = {window->DBCombo1, window->DBCombo4, window->DBCombo2,
                                          window->DBGrid1,  window->Text1,    window->Calendar1,
                                          window->Check1,   window->Command6, window->Command5,
                                          window->Command1, window->Command9, window->Command2,
                                          window->Command4, window->Command3};
        // Maps the focus widget to the listed control that is it or contains it, so a focused
        // child of a control counts as that control; returns null when focus is elsewhere.
        auto controlWithFocus = [&]() -> QWidget* {
            for (QWidget* control : controls)
                if (control == QApplication::focusWidget() ||
                    control->isAncestorOf(QApplication::focusWidget()))
                    return control;
            return nullptr;
        };
        window->DBCombo1->setFocus();
        QList<QWidget*> visited = {controlWithFocus()};
        // Takes one step more than there are controls, so the last Tab shows where focus wraps
        // around to.
        while (visited.size() < controls.size() + 1) {
            QWidget* before = controlWithFocus();
            // Inside the calendar, Tab may first pass its own navigation controls.
            for (int i = 0; i < 8 && controlWithFocus() == before; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(controlWithFocus());
        }
        QCOMPARE(visited.mid(0, controls.size()), controls);
        QCOMPARE(visited.last(), window->DBCombo1); // round again; the hidden Text2 is skipped
    }

    void testAllRecords() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // Command5 lists every record, and its first row becomes current; Text1 and Text2 both
        // follow that row.
        click(window->Command5);
        QCOMPARE(sorted(listed(window)), book.ids);
        QCOMPARE(window->DBGrid1->currentIndex().row(), 0);
        QCOMPARE(window->Text1->toPlainText(), shownText(book.record(listed(window)[0])));
        QCOMPARE(window->Text2->text(), book.record(listed(window)[0]).title);
    }

    // Columns: whether the day filter is ticked, the picked day as an offset from today, how it is
    // picked, and the indexes of the records expected when ticked.
    void testDayFilter_data() {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QVector<int>>("records");

        // Two days back holds record 1, three days ahead record 4, today records 0 and 2, tomorrow
        // nothing; in the unticked rows the records column is not used.
        QTest::newRow("ticked, a day clicked") << true << -2 << int(Pick::Click) << QVector{1};
        QTest::newRow("ticked, Enter on a day") << true << 3 << int(Pick::Enter) << QVector{4};
        QTest::newRow("ticked, today clicked") << true << 0 << int(Pick::Click) << QVector{0, 2};
        QTest::newRow("ticked, an empty day") << true << 1 << int(Pick::Click) << QVector<int>{};
        QTest::newRow("unticked: only the calendar moves")
            << false << -2 << int(Pick::Click) << QVector<int>{};
        QTest::newRow("unticked, Enter") << false << -5 << int(Pick::Enter) << QVector<int>{};
    }

    void testDayFilter() {
        QFETCH(bool, ticked);
        QFETCH(int, daysFromToday);
        QFETCH(int, pick);
        QFETCH(QVector<int>, records);
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // Starting from all records makes any change the filter brings visible.
        click(window->Command5);
        if (ticked) {
            click(window->Check1);
            QVERIFY(window->Check1->isChecked());
        }
        QCOMPARE(sorted(listed(window)), book.ids); // ticking alone changes nothing

        pickDay(window, today().addDays(daysFromToday), Pick(pick));
        QCOMPARE(window->Calendar1->selectedDate(), today().addDays(daysFromToday));
        // With the filter unticked, picking a day must leave every record listed.
        QVector<qint64> expected = book.ids;
        if (ticked) {
            expected.clear();
            for (int i : records)
                expected.append(book.ids[i]);
        }
        QCOMPARE(sorted(listed(window)), expected);
        // Text1 follows the first listed row, or is empty when the filter empties the list.
        QCOMPARE(window->Text1->toPlainText(),
                 expected.isEmpty() ? QString() : shownText(book.record(listed(window)[0])));
    }

    void testTodayMovesOnlyTheCalendar() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        click(window->Check1);
        // With the filter ticked, two days back lists only record 1.
        pickDay(window, today().addDays(-2));
        QCOMPARE(listed(window), QVector<qint64>{book.ids[1]});
        // Command6 returns the calendar to today but leaves the list as it was, even though the
        // filter is ticked.
        click(window->Command6);
        QCOMPARE(window->Calendar1->selectedDate(), today());
        QCOMPARE(listed(window), QVector<qint64>{book.ids[1]});
    }

    void testGridRowsMakeTheirRecordCurrent() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        click(window->Command5);
        // Clicking row 2 makes it current; the Down key then moves to row 3, and Text2 follows.
        clickRow(window, 2);
        const qint64 third = listed(window)[2];
        QCOMPARE(window->Text1->toPlainText(), shownText(book.record(third)));
        QCOMPARE(window->Text2->text(), book.record(third).title);
        QTest::keyClick(window->DBGrid1, Qt::Key_Down);
        QCOMPARE(window->Text2->text(), book.record(listed(window)[3]).title);

        // What is typed into the text box is never stored.
        clickRow(window, 0);
        const qint64 first = listed(window)[0];
        window->Text1->moveCursor(QTextCursor::End);
        fixtures::typeText(window->Text1, "追記");
        // Leaving the row and coming back reloads Text1 from the record, so the typed "追記" is
        // dropped; column 5 of the stored record still holds the original text.
        clickRow(window, 1);
        clickRow(window, 0);
        QCOMPARE(window->Text1->toPlainText(), shownText(book.record(first)));
        QCOMPARE(fixtures::storedRecord(DB_NAME, DB_PAS, first).value(5).toString(),
                 book.record(first).text);
    }

    void testEditOpensTheEntryWindowAndListsAllOnReturn() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // A title search for 会議 lists records 0, 2 and 5; its statement is kept to show that the
        // edit's return leaves it in place.
        search(window, "会議", "", "");
        const store::Query searched = window->SEARCH_SQL;
        clickRow(window, 1);
        const qint64 chosen = listed(window)[1];

        // Command2 puts the current record's ID in EDIT_ID, opens the entry window and sets
        // RELOAD_FLG to 1.
        click(window->Command2);
        QCOMPARE(EDIT_ID, chosen);
        S_WRITE* entry = ui::loadedWindow<S_WRITE>();
        QVERIFY(entry && QTest::qWaitForWindowActive(entry));
        QCOMPARE(S_PRN::RELOAD_FLG, 1);
        // The entry window holds that record alone.
        QCOMPARE(entry->Label1->text(), QString::number(chosen));
        QCOMPARE(entry->Data1->Recordset.RecordCount(), 1);
        QCOMPARE(entry->Text2->toPlainText(), shownText(book.record(chosen)));

        // On the return activation, RELOAD_FLG = 1 makes the window list every record and reset
        // the flag to 0, while SEARCH_SQL stays.
        QVERIFY(activate(window));
        QCOMPARE(sorted(listed(window)), book.ids);
        QCOMPARE(S_PRN::RELOAD_FLG, 0);
        QCOMPARE(window->SEARCH_SQL, searched);
        QCOMPARE(EDIT_ID, chosen); // until the browse window closes
        // A header click still sorts the search's records.
        clickHeader(window, 0);
        QCOMPARE(listed(window), (QVector<qint64>{book.ids[0], book.ids[2], book.ids[5]}));
    }

    void testEditWithTheEntryWindowOpen() {
        Book book;
        MessageBoxScript boxes;
        // The entry window opened first shows ids[0], and typing a new title into its DBCombo3
        // leaves an edit pending there.
        S_WRITE* entry = ui::showWindowNormal<S_WRITE>();
        QVERIFY(QTest::qWaitForWindowActive(entry));
        QCOMPARE(entry->Label1->text(), QString::number(book.ids[0]));
        typeInto(entry->DBCombo3, "研修");
        S_PRN* window = open();
        QVERIFY(window);
        click(window->Command5);
        clickRow(window, 4);
        const qint64 chosen = listed(window)[4];

        click(window->Command2);

        // The edits pending in the entry window are stored, and it shows the chosen record.
        QCOMPARE(fixtures::storedRecord(DB_NAME, DB_PAS, book.ids[0]).value(2), QVariant("研修"));
        entry = ui::loadedWindow<S_WRITE>();
        QVERIFY(entry && QTest::qWaitForWindowActive(entry));
        QCOMPARE(entry->Label1->text(), QString::number(chosen));
        QCOMPARE(entry->DBCombo3->currentText(), book.record(chosen).title);
        QCOMPARE(entry->Text2->toPlainText(), shownText(book.record(chosen)));
        QCOMPARE(S_PRN::RELOAD_FLG, 1);
        QVERIFY(boxes.verifyAllShown());
    }

    void testEditWithAnEmptyListDoesNothing() {
        QVector<fixtures::Record> records = scheduleBook();
        // Removing the first three records leaves nothing dated today, so the list opens empty.
        records.remove(0, 3);
        Book book(records);
        // EDIT_ID is preset to 7 so that the test can see Command2 leave it alone when nothing is
        // listed.
        EDIT_ID = 7;
        S_PRN* window = open();
        QVERIFY(window);
        QVERIFY(listed(window).isEmpty());
        click(window->Command2);
        QCOMPARE(ui::loadedWindow<S_WRITE>(), nullptr);
        QCOMPARE(EDIT_ID, qint64(7));
        QCOMPARE(S_PRN::RELOAD_FLG, 0);
    }

    void testReloadAfterEditOutlivesTheWindow() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // The edit sets the static RELOAD_FLG, and closing the browse window also closes the entry
        // window and resets EDIT_ID, but not the flag.
        click(window->Command2);
        QCOMPARE(S_PRN::RELOAD_FLG, 1);
        window->close();
        QVERIFY(!ui::loadedWindow<S_WRITE>());
        QCOMPARE(EDIT_ID, qint64(0));
        // Opened again: today's records at load, every record at its first activation.
        window = open();
        QVERIFY(window);
        // The flag, still 1, makes the first activation of the new window list every record and
        // clear it.
        QCOMPARE(sorted(listed(window)), book.ids);
        QCOMPARE(S_PRN::RELOAD_FLG, 0);
    }

    void testEnlargedView_data() {
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QString>("typed");
        QTest::newRow("current record") << false << QString();
        QTest::newRow("typed into the text box") << false << QStringLiteral("追記");
        QTest::newRow("empty list") << true << QString();
    }

    void testEnlargedView() {
        QFETCH(bool, emptyList);
        QFETCH(QString, typed);
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // Ticking the filter and picking tomorrow, a day without records, empties the list.
        if (emptyList) {
            click(window->Check1);
            pickDay(window, today().addDays(1));
        } else {
            clickRow(window, 0);
        }
        QVERIFY(listed(window).isEmpty() == emptyList);
        // An empty Record stands for the empty list, with an empty title and text.
        const fixtures::Record shown =
            emptyList ? fixtures::Record{} : book.record(listed(window)[0]);
        if (!typed.isEmpty()) {
            window->Text1->moveCursor(QTextCursor::End);
            fixtures::typeText(window->Text1, typed);
        }

        // Command9 opens the enlarged view of Text1 as it stands, typed text included; its title
        // ends with the current record's title.
        click(window->Command9);
        auto* view = ui::loadedWindow<KAKU_GREP>();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->Text1->toPlainText(), shownText(shown) + typed);
        QCOMPARE(view->windowTitle(), QStringLiteral("拡大表示 ： 【タイトル】") + shown.title);
        // Opening the view stores nothing: column 5 keeps the original text, or is null where that
        // text is empty.
        if (!emptyList) {
            QCOMPARE(fixtures::storedRecord(DB_NAME, DB_PAS, listed(window)[0]).value(5),
                     shown.text.isEmpty() ? QVariant() : QVariant(shown.text));
        }
        // Coming back from the view keeps the list.
        QVERIFY(QTest::qWaitForWindowActive(view));
        const QVector<qint64> before = listed(window);
        QVERIFY(activate(window));
        QCOMPARE(listed(window), before);
    }

    void testHelpSendsF1ToTheWindow() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // The catcher records the window that gets F1; QTRY_COMPARE keeps polling, since the key
        // may arrive after the click returns.
        F1Catcher catcher;
        click(window->Command4);
        QTRY_COMPARE(catcher.window, static_cast<QWidget*>(window));
    }

    void testClosingClosesTheOthers_data() {
        QTest::addColumn<bool>("byExitButton");
        // Command3 versus the window's own close; both must take the other windows with them.
        QTest::newRow("終了") << true;
        QTest::newRow("close box") << false;
    }

    void testClosingClosesTheOthers() {
        QFETCH(bool, byExitButton);
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // The first listed record is current at open, so the edit below opens with it.
        const qint64 current = listed(window)[0];
        // The enlarged view and then the entry window are opened, so both are open alongside the
        // browse window.
        click(window->Command9);
        QVERIFY(QTest::qWaitForWindowActive(ui::loadedWindow<KAKU_GREP>()));
        QVERIFY(activate(window));
        click(window->Command2);
        S_WRITE* entry = ui::loadedWindow<S_WRITE>();
        QVERIFY(entry && QTest::qWaitForWindowActive(entry));
        QVERIFY(ui::loadedWindow<KAKU_GREP>());
        QCOMPARE(EDIT_ID, current);
        // An edit left pending in the entry window is written as it closes with this one.
        entry->Text2->moveCursor(QTextCursor::End);
        fixtures::typeText(entry->Text2, "追記");

        QVERIFY(activate(window));
        if (byExitButton)
            click(window->Command3);
        else
            window->close();
        // Closing closes all three windows, resets EDIT_ID and writes the text left pending in the
        // entry window.
        QCOMPARE(ui::loadedWindow<S_PRN>(), nullptr);
        QCOMPARE(ui::loadedWindow<S_WRITE>(), nullptr);
        QCOMPARE(ui::loadedWindow<KAKU_GREP>(), nullptr);
        QCOMPARE(EDIT_ID, qint64(0));
        QCOMPARE(fixtures::storedRecord(DB_NAME, DB_PAS, current).value(5).toString(),
                 book.record(current).text + "追記");

        // Opened again, it starts afresh (the edit asked to list all on its return).
        S_PRN::RELOAD_FLG = 0;
        window = open();
        QVERIFY(window);
        QCOMPARE(sorted(listed(window)), (QVector<qint64>{book.ids[0], book.ids[2]}));
        QCOMPARE(window->DBCombo1->currentText(), QString());
        QVERIFY(window->SEARCH_SQL.isEmpty());
    }

    void testUnreadableDatabase_data() {
        // Columns: which file the Book creates, the password set in DB_PAS, the reason line of the
        // message, and whether another exclusive handle holds the file.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("heldAlone");
        QTest::newRow("missing file")
            << int(Kind::None) << QString() << QStringLiteral("データベースファイルがありません: ")
            << false;
        QTest::newRow("wrong password") << int(Kind::Encrypted) << QStringLiteral("wrong")
                                        << QStringLiteral("データベースを開けません。パスワードが違"
                                                          "うか、データベースではないファイルです")
                                        << false;
        // The password window holds the book for itself alone while it is open.
        QTest::newRow("held by the password window")
            << int(Kind::Plain) << QString()
            << QStringLiteral("パスワード設定画面がスケジュール帳を使っています。"
                              "パスワード設定画面を閉じてから開き直してください。")
            << true;
    }

    void testUnreadableDatabase() {
        QFETCH(int, kind);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        QFETCH(bool, heldAlone);
        Book book(scheduleBook(), Kind(kind));
        DB_PAS = password;
        // The exclusive handle is held until the test ends, so the window finds the book already
        // in use.
        std::unique_ptr<store::Database> held;
        if (heldAlone)
            held = store::Database::open(DB_NAME, DB_PAS, {.exclusive = true});
        // The message is a fixed first line, CRLF, then the reason; a missing file also names the
        // path in DB_NAME.
        QString message = QStringLiteral("スケジュールを読み込めません。\r\n") + reason;
        if (Kind(kind) == Kind::None)
            message += DB_NAME;

        MessageBoxScript boxes;
        // The same warning is expected twice, once at open and again when Command5 retries the
        // read.
        boxes.expect(message, QMessageBox::Warning, QStringLiteral("エラー"));
        S_PRN* window = open();
        QVERIFY(window);
        QVERIFY(boxes.verifyAllShown());
        QVERIFY(listed(window).isEmpty());
        // After the failure nothing is listed, the title list is empty and the window stays open.
        QCOMPARE(window->DBCombo1->count(), 0);

        boxes.expect(message, QMessageBox::Warning, QStringLiteral("エラー"));
        click(window->Command5);
        QVERIFY(boxes.verifyAllShown());
        QVERIFY(window->isVisible());

        // Once the missing file is back, "全データ表示" lists it.
        if (Kind(kind) == Kind::None) {
            // The file is created again without a password and filled with the same records;
            // book.ids takes the new IDs.
            fixtures::createDatabase(DB_NAME);
            book.ids = fixtures::insertRecords(DB_NAME, {}, book.records);
            click(window->Command5);
            QCOMPARE(sorted(listed(window)), book.ids);
        }
    }
};

QTEST_MAIN(TestBrowseWindow)
#include "test_browse_window.moc"
