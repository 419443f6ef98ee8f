// What every window shares: one instance per window, activation from another program window,
// and widgets bound to a data connection.
#include "StoreFixtures.h"
#include "Typing.h"
#include "WindowHelpers.h"

#include "store/DataConnection.h"
#include "ui/ActivationTracker.h"
#include "ui/BoundWidgets.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each construction and unload call adds to counters that WindowA and WindowB share, while
// activations counts per instance.
class CountingWindow : public ui::ProgramWindow {
public:
    CountingWindow() { ++loads; }
    void activated() override { ++activations; }
    void unload() override { ++unloads; }
    int activations = 0;
    static inline int loads = 0;
    static inline int unloads = 0;
};
class WindowA : public CountingWindow {};
class WindowB : public CountingWindow {};

} // namespace

class TestWindowMachinery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::ActivationTracker::install(); }

    void testEachWindowExistsOnce() {
        // The static counters live across tests and across both subclasses, so they are reset
        // before counting here.
        CountingWindow::loads = CountingWindow::unloads = 0;
        WindowA* a = ui::loadWindow<WindowA>();
        // A second load returns the same instance and constructs nothing, so loads stays at 1.
        QCOMPARE(ui::loadWindow<WindowA>(), a);
        QCOMPARE(CountingWindow::loads, 1);
        // Unloading WindowB must not touch WindowA, even though both use the same counters.
        ui::unloadWindow<WindowB>(); // not loaded: nothing happens
        QCOMPARE(CountingWindow::unloads, 0);
        ui::unloadWindow<WindowA>();
        QCOMPARE(CountingWindow::unloads, 1);
        QCOMPARE(ui::loadedWindow<WindowA>(), nullptr); // at once, not after deletion
        // Unloading a window that is already gone is a no-op: unloads stays 1.
        ui::unloadWindow<WindowA>();
        QCOMPARE(CountingWindow::unloads, 1);
        // After an unload, loading constructs a new instance, so loads becomes 2.
        WindowA* again = ui::loadWindow<WindowA>();
        QVERIFY(again != nullptr);
        QCOMPARE(CountingWindow::loads, 2);
        again->close();
    }

    void testShowingRestoresOnlyWhenAskedTo() {
        WindowA* a = ui::showWindowNormal<WindowA>();
        a->showMinimized();
        // showWindow leaves a minimized window minimized, while showWindowNormal restores it.
        ui::showWindow<WindowA>();
        QVERIFY(a->isMinimized());
        ui::showWindowNormal<WindowA>();
        QVERIFY(!a->isMinimized());
        a->close();
    }

    void testActivationComesOnlyFromAnotherProgramWindow() {
        WindowA* a = ui::showWindowNormal<WindowA>();
        QVERIFY(QTest::qWaitForWindowActive(a));
        // The first show counts one activation, and coming back to a from b counts a second one.
        QCOMPARE(a->activations, 1);
        WindowB* b = ui::showWindowNormal<WindowB>();
        QVERIFY(QTest::qWaitForWindowActive(b));
        QCOMPARE(b->activations, 1);
        QVERIFY(activate(a));
        QCOMPARE(a->activations, 2);

        // A box of the program's own comes and goes: no activation.
        auto* box = new QDialog(a);
        box->show();
        QVERIFY(activate(box));
        box->close();
        delete box;
        QVERIFY(activate(a));
        // Coming back from a's own dialog leaves the count at 2.
        QCOMPARE(a->activations, 2);
        a->close();
        b->close();
    }

    void testBoundWidgetsKeepTheirChangedState() {
        QTemporaryDir dir;
        const QString path = dir.filePath("KDATA.mdb");
        fixtures::createDatabase(path);
        // The first record has a date, a title and text with a CRLF line break; the second has
        // only a different title, which the combo box later switches to.
        const auto ids = fixtures::insertRecords(
            path, {}, {{QDate(2026, 3, 1), "会議", "", "", "一\r\n二"}, {{}, "出張", "", "", ""}});

        QWidget form;
        auto* id = new ui::BoundLabel("ID", &form);
        auto* date = new ui::BoundLineEdit("日付", &form);
        auto* text = new ui::BoundTextEdit("スケジュール", &form);
        auto* title = new ui::BoundComboBox("タイトル", &form);
        // data fills the four fields from the current record, and titles fills only the combo
        // box's list of choices.
        store::DataConnection data, titles;
        for (store::BoundField* f :
             std::initializer_list<store::BoundField*>{id, date, text, title})
            data.bind(f);
        titles.bindList(title);
        QSignalSpy dateShown(date, &ui::BoundLineEdit::shown);
        for (store::DataConnection* c : {&data, &titles}) {
            c->setDatabaseName(path);
            c->setConnect(";PWD=");
        }
        data.setRecordSource(store::ENTRY_ALL_SQL());
        data.Refresh();
        titles.setRecordSource(store::TITLE_LIST_SQL());
        titles.Refresh();

        QCOMPARE(id->text(), QString::number(ids[0]));
        // The date appears as yyyy/MM/dd, and the stored CRLF appears as a plain newline.
        QCOMPARE(date->text(), QStringLiteral("2026/03/01"));
        QCOMPARE(dateShown.count(), 1);
        QCOMPARE(text->toPlainText(), QStringLiteral("一\n二"));
        QCOMPARE(title->currentText(), QStringLiteral("会議"));
        // Two items, one for each distinct title in the fixture records.
        QCOMPARE(title->count(), 2);
        for (store::BoundField* f :
             std::initializer_list<store::BoundField*>{id, date, text, title})
            QVERIFY(!f->changed());

        // The program's own write counts as an edit, like typing.
        date->setText(QStringLiteral("2026/03/02"));
        text->moveCursor(QTextCursor::End);
        fixtures::typeText(text, QStringLiteral("三"));
        title->setCurrentIndex(title->findText(QStringLiteral("出張")));
        QVERIFY(date->changed() && text->changed() && title->changed());
        // Reloading the list keeps what the box holds.
        titles.Refresh();
        QCOMPARE(title->currentText(), QStringLiteral("出張"));
        QVERIFY(title->changed());

        // Moving to the next record writes the changed fields back: the date goes to ISO form, the
        // newline goes back to CRLF with the typed character added, and the new title is stored.
        // The widgets are then refilled from the second record, so changed is cleared and shown
        // fires a second time.
        data.Recordset.MoveNext();
        // In this record layout, index 1 holds the date, 2 the title and 5 the text.
        const QVariantList stored = fixtures::storedRecord(path, {}, ids[0]);
        QCOMPARE(stored.value(1), QVariant("2026-03-02"));
        QCOMPARE(stored.value(5), QVariant("一\r\n二三"));
        QCOMPARE(stored.value(2), QVariant("出張"));
        QVERIFY(!date->changed());
        QCOMPARE(dateShown.count(), 2);
    }
};

QTEST_MAIN(TestWindowMachinery)
#include "test_window_machinery.moc"
