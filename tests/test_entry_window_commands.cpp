// The entry window's buttons: the four moves, save, cancel, add, delete and help, each with its
// failure path, driven as a user would over real database files.
#include "EntryWindowDriver.h"
#include "WindowHelpers.h"

#include "ui/ActivationTracker.h"

#include <QAbstractItemView>
#include <QKeyEvent>

using namespace entry_test;

namespace {

// Every record has a title of its own, so that the title list shows which records exist.
const QVector<fixtures::Record> THREE_RECORDS = {
    {QDate(2026, 3, 1), "会議", "営業", "本社", "十時から"},
    {QDate(2026, 3, 2), "出張", "", "大阪", "新幹線"},
    {QDate(2026, 3, 3), "面談", "経理", "", ""},
};

// Builds the long form the date box shows, with no zero padding: QDate(2026, 3, 3) gives
// "2026年3月3日", which is what the window shows on reaching the third record.
QString longDate(const QVariant& date) {
    const QDate d = date.toDate();
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

// Each test builds its own database in a fresh AppDirFixture and points DB_NAME at it before
// opening the window, so no test sees records or list entries left by another.
class TestEntryWindowCommands : public QObject {
    Q_OBJECT

private slots:
    // Installed once for the whole run, before any test opens a window, so that the activation
    // switches in later tests are seen.
    void initTestCase() { ui::ActivationTracker::install(); }

    // Each row gives the record index to start on, the button caption to click and the index the
    // window must land on. The rows show 先頭 going to the first record, 前 to the previous one, 次 to
    // the next and 最後 to the last. 前 on the first and 次 on the last keep the window where it is.
    void testMoves_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("to");
        QTest::newRow("先頭 from the last") << 2 << "先頭" << 0;
        QTest::newRow("前 from the middle") << 1 << "前" << 0;
        QTest::newRow("前 on the first") << 0 << "前" << 0;
        QTest::newRow("次 from the first") << 0 << "次" << 1;
        QTest::newRow("次 on the last") << 2 << "次" << 2;
        QTest::newRow("最後 from the first") << 0 << "最後" << 2;
    }
    // The window opens on the first record, so clicking 次 'from' times reaches the start record;
    // with from = 2 that is two clicks, ending on ids[2].
    void testMoves() {
        QFETCH(int, from);
        QFETCH(QString, caption);
        QFETCH(int, to);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        for (int i = 0; i < from; ++i)
            form.click(QStringLiteral("次"));
        QCOMPARE(form.currentId(), ids[from]);
        // 総務 is in none of the fixture records, so finding it in the list afterwards shows the
        // list was refilled, not that it was already there.
        form.typeInto(form.DBCombo4, QStringLiteral("総務"));
        // A date typed and not entered goes with the other edits when the button is clicked.
        form.typeInto(form.Text3, QStringLiteral("2000/1/1"));

        form.click(caption);

        QCOMPARE(form.currentId(), ids[to]);
        // When the move stays put (to == from, as with 前 on the first record), the box keeps the
        // typed date, now shown in long form. Otherwise it shows the date of the record reached,
        // in the same format longDate builds.
        QCOMPARE(form.Text3->text(), to == from ? QStringLiteral("2000年1月1日")
                                                : longDate(THREE_RECORDS[to].date));
        QCOMPARE(form.DBCombo3->currentText(), THREE_RECORDS[to].title);
        // The move stored the edits of the record it left, and the lists offer them at once.
        QCOMPARE(stored(ids[from]).key1(), QVariant("総務"));
        // The typed "2000/1/1" is stored as ISO text, "2000-01-01".
        QCOMPARE(stored(ids[from]).date(), QVariant("2000-01-01"));
        QVERIFY(EntryForm::items(form.DBCombo4).contains(QStringLiteral("総務")));
    }

    // A move that cannot store the edits of the record it leaves stays, without a word.
    void testMoveThatCannotStoreStopsSilently_data() {
        // One row per move button. The caption doubles as the row name.
        QTest::addColumn<QString>("caption");
        for (const char* caption : {"先頭", "前", "次", "最後"})
            QTest::newRow(caption) << QString::fromUtf8(caption);
    }
    void testMoveThatCannotStoreStopsSilently() {
        QFETCH(QString, caption);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        // From here, storing REFUSED_KEY as the key fails, so leaving record 1 with that key typed
        // cannot store its edits.
        refuseKeyOnUpdate(DB_NAME, {});
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.click(QStringLiteral("次"));
        form.typeInto(form.DBCombo3, QStringLiteral("総務"));
        form.typeInto(form.DBCombo4, REFUSED_KEY);

        // No message box is expected for this click, so the script expects the failure to pass
        // without a word.
        form.click(caption);

        QCOMPARE(form.currentId(), ids[1]);
        QCOMPARE(stored(ids[1]).title(), QVariant("出張"));
        // Neither edit reached record 1. The title is still 出張 and the key is still null, although
        // both boxes were changed.
        QCOMPARE(stored(ids[1]).key1(), QVariant());
        QVERIFY(!EntryForm::items(form.DBCombo3).contains(QStringLiteral("総務")));
        // The typed values stay in the boxes, so nothing of the user's input is lost by the failed
        // move.
        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("総務"));
        QCOMPARE(form.DBCombo4->currentText(), REFUSED_KEY);
    }

    // 保存 stores the current record without moving: the id stays ids[0], and the new title 研修
    // appears in the list right away.
    void testSaveOffersANewTitleAtOnce() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.typeInto(form.DBCombo3, QStringLiteral("研修"));
        QVERIFY(!EntryForm::items(form.DBCombo3).contains(QStringLiteral("研修")));

        form.click(QStringLiteral("保存"));

        QCOMPARE(stored(ids[0]).title(), QVariant("研修"));
        QVERIFY(EntryForm::items(form.DBCombo3).contains(QStringLiteral("研修")));
        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("研修"));
        QCOMPARE(form.currentId(), ids[0]);
    }

    // Picks 面談 by clicking the centre of its row in the opened popup, as a user would, rather than
    // setting the text. This checks that a picked title is stored the same way as a typed one.
    void testPickedTitleIsStored() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();

        form.DBCombo3->showPopup();
        QAbstractItemView* list = form.DBCombo3->view();
        const int row = EntryForm::items(form.DBCombo3).indexOf(QStringLiteral("面談"));
        QVERIFY(row >= 0);
        const QModelIndex index = list->model()->index(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("面談"));
        form.click(QStringLiteral("保存"));

        QCOMPARE(stored(ids[0]).title(), QVariant("面談"));
    }

    // Four ways of changing the first record before 取消: the title box, appended text, a date
    // entered in the date box, and a day picked from the calendar.
    void testCancelDropsTheEdits_data() {
        QTest::addColumn<QString>("edit");
        QTest::newRow("title") << "title";
        QTest::newRow("text") << "text";
        QTest::newRow("date entered") << "date";
        QTest::newRow("date picked") << "calendar";
    }
    void testCancelDropsTheEdits() {
        QFETCH(QString, edit);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // All stored fields of the first record are taken before editing, so the final comparison
        // can catch a write to any of them.
        const QVariantList before = stored(ids[0]).values;
        if (edit == QStringLiteral("title")) {
            form.typeInto(form.DBCombo3, QStringLiteral("研修"));
        } else if (edit == QStringLiteral("text")) {
            form.Text2->moveCursor(QTextCursor::End);
            fixtures::typeText(form.Text2, QStringLiteral("追記"));
        } else if (edit == QStringLiteral("date")) {
            form.enterDate(QStringLiteral("1999/12/1"));
        } else {
            // Check1 is clicked at its left edge, halfway down, before a day can be picked. The
            // long date check below confirms the pick took effect before the cancel.
            QTest::mouseClick(form.Check1, Qt::LeftButton, {},
                              QPoint(6, form.Check1->height() / 2));
            form.pickDay(QDate(2026, 4, 15));
            QCOMPARE(form.Text3->text(), QStringLiteral("2026年4月15日"));
        }

        form.click(QStringLiteral("取消"));

        QCOMPARE(form.DBCombo3->currentText(), QStringLiteral("会議"));
        QCOMPARE(form.Text2->toPlainText(), QStringLiteral("十時から"));
        // Text1 shows the short form of the date (2026/03/01), while Text3 shows the long form.
        QCOMPARE(form.Text1->text(), QStringLiteral("2026/03/01"));
        QCOMPARE(form.Text3->text(), QStringLiteral("2026年3月1日"));
        // The dropped edits are not stored by the next move either.
        form.click(QStringLiteral("次"));
        QCOMPARE(stored(ids[0]).values, before);
    }

    // The one-record row checks the add when the current record is also the only one.
    void testAdd_data() {
        QTest::addColumn<int>("recordCount");
        QTest::newRow("three records") << 3;
        QTest::newRow("one record") << 1;
    }
    void testAdd() {
        QFETCH(int, recordCount);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids =
            fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS.mid(0, recordCount));
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.typeInto(form.DBCombo2, QStringLiteral("名古屋"));

        form.click(QStringLiteral("追加"));

        // The new record's id sorts last, so with three records the list has four ids and the
        // added one is now.last().
        const QVector<qint64> now = fixtures::storedIds(DB_NAME, {});
        QCOMPARE(now.size(), recordCount + 1);
        const qint64 added = now.last();
        QCOMPARE(form.currentId(), added);
        const Stored record = stored(added);
        QCOMPARE(record.date(), QVariant(isoToday()));
        QCOMPARE(record.title(), QVariant());
        QCOMPARE(form.Text3->text(), longToday());
        QCOMPARE(form.DBCombo3->currentText(), QString());
        // After an add, the caret is put in Text2, ready for typing into the new record.
        QVERIFY(form.hasFocus(form.Text2));
        // The record that was current kept its edit, and the lists were refilled.
        QCOMPARE(stored(ids[0]).key2(), QVariant("名古屋"));
        QVERIFY(EntryForm::items(form.DBCombo2).contains(QStringLiteral("名古屋")));
        // The new record is the last one.
        form.click(QStringLiteral("次"));
        QCOMPARE(form.currentId(), added);
    }

    // The add stores the new record, then fails to store the edits of the record it leaves.
    void testAddFailingToStoreThePreviousRecord() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        refuseKeyOnUpdate(DB_NAME, {});
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        form.typeInto(form.DBCombo4, REFUSED_KEY);
        boxes.expect(ADD_MESSAGE, QMessageBox::Warning, APP_TITLE);

        form.click(QStringLiteral("追加"));
        QVERIFY(boxes.verifyAllShown());

        // One empty, undated record more; the window stays on the record it showed.
        const QVector<qint64> now = fixtures::storedIds(DB_NAME, {});
        QCOMPARE(now.size(), 4);
        // The added record holds only its id: date, title and every other field are null, so this
        // record was not dated today, unlike a successful add.
        QCOMPARE(stored(now.last()).values, QVariantList({now.last(), QVariant(), QVariant(),
                                                          QVariant(), QVariant(), QVariant()}));
        QCOMPARE(form.currentId(), ids[0]);
        QCOMPARE(stored(ids[0]).date(), QVariant("2026-03-01"));
        // No empty title entered the list, so the lists were not refilled after the failure.
        QVERIFY(!EntryForm::items(form.DBCombo3).contains(QString()));

        // The date box still follows the records: a date entered in it later goes into the
        // record it shows.
        form.click(QStringLiteral("取消"));
        // 取消 brings back the first record's stored date, so the date box again shows that record.
        QCOMPARE(form.Text3->text(), QStringLiteral("2026年3月1日"));
        form.click(QStringLiteral("最後"));
        QCOMPARE(form.currentId(), now.last());
        // The empty record has no date, so the date box is blank on it.
        QCOMPARE(form.Text3->text(), QString());
        form.click(QStringLiteral("先頭"));
        QCOMPARE(form.Text3->text(), QStringLiteral("2026年3月1日"));
    }

    // nowCurrent is the index of the record shown after the click. Deleting the middle one lands
    // on the next (2), deleting the first lands on the new first (1), deleting the last lands on
    // the previous one (1), and answering No stays on 1.
    void testDelete_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("nowCurrent"); // index into the original records
        QTest::newRow("answered No") << 1 << int(QMessageBox::No) << 1;
        QTest::newRow("middle record") << 1 << int(QMessageBox::Yes) << 2;
        QTest::newRow("first record") << 0 << int(QMessageBox::Yes) << 1;
        QTest::newRow("last record") << 2 << int(QMessageBox::Yes) << 1;
    }
    void testDelete() {
        QFETCH(int, position);
        QFETCH(int, answer);
        QFETCH(int, nowCurrent);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        for (int i = 0; i < position; ++i)
            form.click(QStringLiteral("次"));
        const QString title = THREE_RECORDS[position].title;
        // The question is scripted to be answered with the row's button. Only Yes deletes.
        boxes.expect(DELETE_QUESTION, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::StandardButton(answer));

        form.click(QStringLiteral("削除"));
        QVERIFY(boxes.verifyAllShown());

        const bool deleted = answer == QMessageBox::Yes;
        QCOMPARE(stored(ids[position]).exists(), !deleted);
        QCOMPARE(fixtures::storedIds(DB_NAME, {}).size(), deleted ? 2 : 3);
        QCOMPARE(form.currentId(), ids[nowCurrent]);
        QCOMPARE(form.DBCombo3->currentText(), THREE_RECORDS[nowCurrent].title);
        // Each fixture title is unique, so the title leaving the list means its record is gone and
        // the list was refilled.
        QCOMPARE(EntryForm::items(form.DBCombo3).contains(title), !deleted);
    }

    void testDeletingTheOnlyRecord() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        // Starts from a single record, so the delete leaves the database empty.
        const QVector<qint64> ids = fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS.mid(0, 1));
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        boxes.expect(DELETE_QUESTION, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::Yes);

        form.click(QStringLiteral("削除"));
        QVERIFY(boxes.verifyAllShown());

        QVERIFY(fixtures::storedIds(DB_NAME, {}).isEmpty());
        // The record label is cleared, yet the old title is still offered below, since the lists
        // are not refilled.
        QCOMPARE(form.Label1->text(), QString());
        // The command stopped before refilling the lists.
        QVERIFY(EntryForm::items(form.DBCombo3).contains(QStringLiteral("会議")));

        // With no record, the moves, cancel and a further delete do nothing and say nothing.
        for (const char* caption : {"先頭", "前", "次", "最後", "取消"})
            form.click(QString::fromUtf8(caption));
        // Even with nothing to delete, 削除 still asks the question, and after the Yes the label
        // stays empty.
        boxes.expect(DELETE_QUESTION, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::Yes);
        form.click(QStringLiteral("削除"));
        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(form.Label1->text(), QString());

        // Entering the boxes finds no record to store into.
        form.clickInto(form.DBCombo3);
        boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
        form.clickInto(form.Text2);
        boxes.expect(DATE_BOX_MESSAGE, QMessageBox::Warning, APP_TITLE);
        form.clickInto(form.Text3);
        QVERIFY(boxes.verifyAllShown());

        // The next activation adds a record dated today.
        auto* other = new OtherWindow;
        // Switching to another window and back is what triggers the add, leaving exactly one
        // record, dated today and current.
        other->show();
        QVERIFY(activate(other));
        QVERIFY(activate(form.window));
        const QVector<qint64> now = fixtures::storedIds(DB_NAME, {});
        QCOMPARE(now.size(), 1);
        QCOMPARE(form.currentId(), now[0]);
        QCOMPARE(stored(now[0]).date(), QVariant(isoToday()));
    }

    // After the only record was deleted, what the user types goes into the record that the
    // add button or the next activation adds.
    void testTypingAfterDeletingTheOnlyRecord_data() {
        // Runs the same typing with either way of adding the record: the 追加 button or reactivating
        // the window.
        QTest::addColumn<bool>("byAddButton");
        QTest::newRow("追加") << true;
        QTest::newRow("switching windows and back") << false;
    }
    void testTypingAfterDeletingTheOnlyRecord() {
        QFETCH(bool, byAddButton);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS.mid(0, 1));
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        boxes.expect(DELETE_QUESTION, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::Yes);
        form.click(QStringLiteral("削除"));
        // Typing a title shows no message. Typing into Text2 raises SAVE_MESSAGE, because there is
        // no record to store into yet.
        form.typeInto(form.DBCombo3, QStringLiteral("研修"));
        boxes.expect(SAVE_MESSAGE, QMessageBox::Warning, APP_TITLE);
        form.typeInto(form.Text2, QStringLiteral("九時集合"));
        QVERIFY(boxes.verifyAllShown());

        if (byAddButton) {
            form.click(QStringLiteral("追加"));
        } else {
            auto* other = new OtherWindow;
            other->show();
            QVERIFY(activate(other));
            QVERIFY(activate(form.window));
        }

        // No box beyond SAVE_MESSAGE was shown by the add or the activation.
        QVERIFY(boxes.verifyAllShown());
        const QVector<qint64> now = fixtures::storedIds(DB_NAME, {});
        QCOMPARE(now.size(), 1);
        QCOMPARE(form.currentId(), now[0]);
        const Stored record = stored(now[0]);
        QCOMPARE(record.date(), QVariant(isoToday()));
        // Both typed values went into the single record that was added, and no second record was
        // created.
        QCOMPARE(record.title(), QVariant("研修"));
        QCOMPARE(record.text(), QVariant("九時集合"));
        QCOMPARE(form.Text3->text(), longToday());
        QCOMPARE(form.Text2->toPlainText(), QStringLiteral("九時集合"));
        // The date box follows the records again: a date entered now is this record's.
        form.enterDate(QStringLiteral("2026/5/6"));
        form.click(QStringLiteral("保存"));
        QCOMPARE(stored(now[0]).date(), QVariant("2026-05-06"));
        QCOMPARE(fixtures::storedIds(DB_NAME, {}).size(), 1);
    }

    void testHelpSendsF1ToTheWindow() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        fixtures::insertRecords(DB_NAME, {}, THREE_RECORDS);
        MessageBoxScript boxes;
        const EntryForm form = EntryForm::open();
        // F1Catcher collects the objects that receive F1 while it exists, so it must be created
        // before the click.
        F1Catcher catcher;

        form.click(QStringLiteral("ヘルプ"));
        // QTRY_VERIFY keeps processing events until a receiver appears, since the F1 may arrive
        // after click() returns.
        QTRY_VERIFY(!catcher.receivers.isEmpty());

        auto* receiver = qobject_cast<QWidget*>(catcher.receivers.first());
        QVERIFY(receiver);
        // The F1 must land in the entry window itself, not in some other top-level window.
        QCOMPARE(receiver->window(), form.window);
    }
};

// QTEST_MAIN supplies main() and runs each private slot as a test, running the ones with a
// matching _data slot once per row.
QTEST_MAIN(TestEntryWindowCommands)
#include "test_entry_window_commands.moc"
