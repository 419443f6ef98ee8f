// The main window as the user meets it after start-up: its layout, the windows its commands
// open (each once, restored or not), the order in which "終了" and the close box close every
// window, and the version window on top of it.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "ui/ActivationTracker.h"
#include "ui/AppIcon.h"
#include "ui/CaptionFit.h"
#include "ui/HelpKey.h"
#include "ui/HelpViewer.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/KAKUDAI_SET.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/I_VER.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>
#include <functional>

namespace {

// Runs start-up in the application directory; the main window is then shown and active.
S_MAIN* startProgram(const AppDirFixture& dir) {
    // Puts the help page from the test data into the application directory as MIRTE.HLP before
    // start-up runs. The copy's result is not checked, so a missing test file only shows up later,
    // when help is opened.
    QFile::copy(QFINDTESTDATA("../help/MIRTE.html"), dir.path(QStringLiteral("MIRTE.HLP")));
    // Any start-up result other than Running, such as one that ended on a message box, makes this
    // return null. Each test turns that null into a failure through QVERIFY(main).
    if (Main(dir.executablePath()) != StartResult::Running)
        return nullptr;
    // loadedWindow may itself give null. The wait only happens for a window that is loaded, and a
    // window that never becomes active also yields null.
    S_MAIN* main = ui::loadedWindow<S_MAIN>();
    if (main && !QTest::qWaitForWindowActive(main))
        return nullptr;
    return main;
}

// Records the order in which windows go, by a name for each.
class ClosingOrder {
public:
    // The name is captured by value, so each window appends its own name at the moment it is
    // destroyed. The list therefore follows destruction order, not the order of the watch calls.
    void watch(QObject* window, const QString& name) {
        QObject::connect(window, &QObject::destroyed, [this, name] { gone_.append(name); });
    }
    QStringList gone() {
        // Windows closed through deleteLater are destroyed only when deferred deletes are
        // delivered. Flushing them here completes the list before it is read, without running a
        // full event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone_;
    }

private:
    QStringList gone_;
};

// Hidden top-level widgets that still exist are not counted. An empty result means nothing is left
// on screen, not that every widget was deleted.
QStringList visibleWindowTitles() {
    QStringList titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            titles.append(w->windowTitle());
    return titles;
}

// A command of the main window and the window it opens.
struct Opener {
    // Called with the running main window to trigger the command, either a button click or an
    // action trigger.
    std::function<void(S_MAIN*)> use;
    std::function<ui::ProgramWindow*()> loaded;
    // True when using the command again brings a minimized window back.
    // testCommandsOpenEachWindowOnce expects isMinimized() to equal the negation of this flag.
    bool restoresMinimized;
};

// The lookup is deferred until after the command has run. Every row also gets the same
// ProgramWindow* return type, which compiles only because each W converts to ProgramWindow*.
template <class W> std::function<ui::ProgramWindow*()> loadedOf() {
    return [] { return ui::loadedWindow<W>(); };
}

// A pointer to a member lets the table name a button before any main window exists. The button is
// read from the window passed in at click time.
std::function<void(S_MAIN*)> click(QPushButton* S_MAIN::*button) {
    return [button](S_MAIN* main) { QTest::mouseClick(main->*button, Qt::LeftButton); };
}

const std::map<QString, Opener>& openers() {
    // The function-local static builds the table once and shares it between the data function and
    // the test, which look rows up by the same key. std::map keeps the keys sorted, so data rows
    // come in QString order rather than in the order written. The security row is the one whose
    // window stays minimized when its command is used again.
    static const std::map<QString, Opener> table{
        {"スケジュール記入", {click(&S_MAIN::Command1), loadedOf<S_WRITE>(), true}},
        {"スケジュール表示／修正", {click(&S_MAIN::Command2), loadedOf<S_PRN>(), true}},
        {"セキュリティ", {click(&S_MAIN::Command5), loadedOf<DB_PASWARD_SET>(), false}},
        {"ﾊﾞｰｼﾞｮﾝ情報", {[](S_MAIN* main) { main->SU_VER->trigger(); }, loadedOf<I_VER>(), true}},
    };
    return table;
}

} // namespace

// Every test except the icon test starts the program in a fresh AppDirFixture and checks the
// resulting windows.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test. The help key gets a lambda that reads HELP_FILE each time it is
    // called, so it follows whatever start-up later sets rather than the value the variable holds
    // now.
    void initTestCase() {
        QApplication::setWindowIcon(ui::applicationIcon());
        ui::ActivationTracker::install();
        ui::HelpKey::install([] { return HELP_FILE; });
    }

    void testLayout() {
        AppDirFixture dir;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("ミルテ手帳"));
        QCOMPARE(main->HelpContextID, 3);
        const Qt::WindowFlags flags = main->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The client area is 2892 by 1800 twips. The outer size below adds only the menu bar and
        // the import row, so any extra bar or status line would break that check.
        QCOMPARE(main->centralWidget()->size(), ui::twipsSize(2892, 1800));
        // Nothing but the menu bar, the import's row and the client area inside the border.
        const QToolBar* importRow = main->findChild<QToolBar*>(QStringLiteral("importBar"));
        QVERIFY(importRow && importRow->isVisible());
        QCOMPARE(main->size(), ui::twipsSize(2892, 1800) +
                                   QSize(0, main->menuBar()->height() + importRow->height()));
        // The client area's top-left corner must land at twips point (1980, 3168) on the screen,
        // which fixes where start-up places the window.
        QCOMPARE(main->centralWidget()->mapToGlobal(QPoint(0, 0)), ui::twipsPoint(1980, 3168));
        // Start-up holds the quit on the last window only while it runs.
        QVERIFY(QApplication::quitOnLastWindowClosed());

        // All five buttons sit at x 360 twips and are 2172 wide and 252 high, stepping down by
        // 360: 0, 360, 720, 1080, 1440. 終了 (Command3) comes last despite its number.
        const std::vector<std::tuple<QPushButton*, QString, QRect>> buttons{
            {main->Command1, "スケジュール記入", ui::twipsRect(360, 0, 2172, 252)},
            {main->Command2, "スケジュール表示／修正", ui::twipsRect(360, 360, 2172, 252)},
            {main->Command4, "印刷", ui::twipsRect(360, 720, 2172, 252)},
            {main->Command5, "セキュリティ", ui::twipsRect(360, 1080, 2172, 252)},
            {main->Command3, "終了", ui::twipsRect(360, 1440, 2172, 252)},
        };
        for (const auto& [button, caption, place] : buttons) {
            QCOMPARE(button->text(), caption);
            QCOMPARE(button->geometry(), place);
        }

        // Tab walks the buttons in their order and comes round again.
        main->Command1->setFocus();
        QList<QWidget*> walked;
        // Five Tab presses from Command1 visit the other four buttons and come back to Command1.
        // That proves the chain is a closed loop of exactly these five.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked.append(QApplication::focusWidget());
        }
        QCOMPARE(walked, (QList<QWidget*>{main->Command2, main->Command4, main->Command5,
                                          main->Command3, main->Command1}));

        // Two commands on the menu bar itself, no drop-down lists.
        QCOMPARE(main->menuBar()->actions(), (QList<QAction*>{main->HELP_PRN, main->SU_VER}));
        // The captions carry the access letters H and A, which testMenuCommandsActAtOnce presses
        // with Alt.
        QCOMPARE(main->HELP_PRN->text(), QStringLiteral("ヘルプ（&H）"));
        QCOMPARE(main->SU_VER->text(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報（&A）"));
        QVERIFY(!main->HELP_PRN->menu() && !main->SU_VER->menu());
        // Both stand on the bar, neither is pushed into an overflow list.
        for (QAction* command : {main->HELP_PRN, main->SU_VER})
            QVERIFY(main->menuBar()->rect().contains(main->menuBar()->actionGeometry(command)));
    }

    // Each command is used once by a mouse click on the bar and once by its Alt access key.
    void testMenuCommandsActAtOnce_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("clicked") << false;
        QTest::newRow("access keys") << true;
    }
    void testMenuCommandsActAtOnce() {
        QFETCH(bool, byKey);
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        QMenuBar* bar = main->menuBar();
        // By key, Alt plus the letter goes to the main window. By mouse, the click lands at the
        // centre of the action's geometry on the bar.
        const auto use = [&](QAction* action, Qt::Key key) {
            if (byKey)
                QTest::keyClick(main, key, Qt::AltModifier);
            else
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        };

        use(main->HELP_PRN, Qt::Key_H);
        // The viewer may appear through queued events, so the check polls. Its fragment topic3
        // carries the same 3 as the HelpContextID checked in testLayout.
        QTRY_VERIFY(ui::HelpViewer::current() && ui::HelpViewer::current()->isVisible());
        QCOMPARE(ui::HelpViewer::current()->browser()->source().fragment(),
                 QStringLiteral("topic3"));

        // The help viewer has taken activation, so the main window is made active again before the
        // second command is used.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        use(main->SU_VER, Qt::Key_A);
        QTRY_VERIFY(ui::loadedWindow<I_VER>() && ui::loadedWindow<I_VER>()->isVisible());
    }

    void testCommandsOpenEachWindowOnce_data() {
        QTest::addColumn<QString>("command");
        // One row per table key, named by the UTF-8 bytes of the command's caption.
        for (const auto& [command, opener] : openers())
            QTest::newRow(command.toUtf8().constData()) << command;
    }
    void testCommandsOpenEachWindowOnce() {
        QFETCH(QString, command);
        const Opener& opener = openers().at(command);
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);

        opener.use(main);
        // A QPointer goes null if the window is deleted, so the later comparison catches both a
        // deleted window and a replaced one.
        QPointer<ui::ProgramWindow> window = opener.loaded();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Minimizing hands activation back to the main window. Waiting for it makes the second use
        // come from an active main window.
        window->showMinimized();
        QVERIFY(QTest::qWaitForWindowActive(main));

        opener.use(main);
        // The second use must return the same object rather than load a new one.
        QCOMPARE(opener.loaded(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(window->isMinimized(), !opener.restoresMinimized);
    }

    void testClosingOrder_data() {
        QTest::addColumn<bool>("byExitButton");
        QTest::addColumn<QStringList>("expected");
        // With 終了 the entry, browse and security windows go first, then help, the version window
        // and the main window. With the close box help goes first and the version window moves
        // after the browse window. KAKU_GREP and KAKUDAI_SET are removed before the comparison
        // because only their presence is checked.
        QTest::newRow("終了") << true << QStringList{"S_WRITE", "S_PRN", "DB_PASWARD_SET",
                                                     "help",    "I_VER", "S_MAIN"};
        QTest::newRow("close box") << false << QStringList{"help",  "S_WRITE",        "S_PRN",
                                                           "I_VER", "DB_PASWARD_SET", "S_MAIN"};
    }
    void testClosingOrder() {
        QFETCH(bool, byExitButton);
        QFETCH(QStringList, expected);
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);

        // Every window the program has, some of them minimized, and the help viewer.
        QTest::mouseClick(main->Command1, Qt::LeftButton);
        QTest::mouseClick(main->Command2, Qt::LeftButton);
        ui::showWindow<KAKU_GREP>();
        ui::showWindow<KAKUDAI_SET>();
        QTest::mouseClick(main->Command5, Qt::LeftButton);
        main->SU_VER->trigger();
        // Two windows are minimized. The test then waits until the main window is active again, so
        // the following F1 goes to it.
        ui::loadedWindow<S_WRITE>()->showMinimized();
        ui::loadedWindow<S_PRN>()->showMinimized();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QTest::keyClick(main, Qt::Key_F1);
        QVERIFY(ui::HelpViewer::current());

        // Watching starts only after every window exists, so each loadedWindow call returns the
        // window that was just opened.
        ClosingOrder order;
        order.watch(ui::loadedWindow<S_WRITE>(), "S_WRITE");
        order.watch(ui::loadedWindow<S_PRN>(), "S_PRN");
        order.watch(ui::loadedWindow<KAKU_GREP>(), "KAKU_GREP");
        order.watch(ui::loadedWindow<KAKUDAI_SET>(), "KAKUDAI_SET");
        order.watch(ui::loadedWindow<DB_PASWARD_SET>(), "DB_PASWARD_SET");
        order.watch(ui::HelpViewer::current(), "help");
        order.watch(ui::loadedWindow<I_VER>(), "I_VER");
        order.watch(main, "S_MAIN");

        // The exit button and main->close(), the close box's path, are the two ways to close that
        // the data rows compare.
        if (byExitButton)
            QTest::mouseClick(main->Command3, Qt::LeftButton);
        else
            main->close();

        // Reading the list flushes the deferred deletes first, so windows closed through
        // deleteLater are included.
        QStringList gone = order.gone();
        // The enlarged view and its settings window go with the browse window.
        QVERIFY(gone.contains("KAKU_GREP"));
        QVERIFY(gone.contains("KAKUDAI_SET"));
        gone.removeAll("KAKU_GREP");
        gone.removeAll("KAKUDAI_SET");
        QCOMPARE(gone, expected);
        // No window is left, so the program ends.
        QCOMPARE(visibleWindowTitles(), QStringList());
    }

    void testVersionWindow() {
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        main->SU_VER->trigger();
        I_VER* version = ui::loadedWindow<I_VER>();
        QVERIFY(version);
        QVERIFY(QTest::qWaitForWindowActive(version));

        QCOMPARE(version->windowTitle(), QStringLiteral("ミルテ手帳のﾊﾞｰｼﾞｮﾝ情報"));
        const Qt::WindowFlags flags = version->windowFlags();
        // All four flags are off, so the OK button is the only way the version window offers to
        // close.
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(version->HelpContextID, 0);
        QCOMPARE(version->centralWidget()->size(), ui::twipsSize(4164, 912));
        // The outer size equals the client size, so the version window has no menu bar or other
        // row.
        QCOMPARE(version->size(), ui::twipsSize(4164, 912));

        QCOMPARE(version->Image1->geometry(), ui::twipsRect(120, 120, 384, 384));
        QVERIFY(!version->Image1->pixmap().isNull());
        QCOMPARE(version->Label1->geometry(), ui::twipsRect(600, 240, 3732, 252));
        QCOMPARE(version->Label1->text(),
                 QString::fromUtf8("ミルテ手帳\u3000Ｖｅｒｓｉｏｎ\u3000２．０１"));
        QCOMPARE(version->Label1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // The point size must be exactly 10.2.
        QCOMPARE(version->Label1->font().pointSizeF(), 10.2);
        // The designed face when it is there, otherwise a Japanese serif face.
        const QString shownFace = QFontInfo(version->Label1->font()).family();
        // The face actually drawn, as reported by QFontInfo, must be one of the families the
        // label's font lists. A fallback outside that list fails the test.
        QVERIFY2(version->Label1->font().families().contains(shownFace), qPrintable(shownFace));
        // The whole line shows inside the window with a margin, whatever face drew it.
        QVERIFY(QFontMetrics(version->Label1->font()).horizontalAdvance(version->Label1->text()) <=
                version->centralWidget()->width() - version->Label1->x() - 2 * ui::CAPTION_MARGIN);
        QCOMPARE(version->Label2->geometry(), ui::twipsRect(600, 600, 2292, 252));
        QVERIFY(!version->Label2->text().isEmpty());
        QCOMPARE(version->Command1->text(), QStringLiteral("OK"));
        QCOMPARE(version->Command1->geometry(), ui::twipsRect(3360, 600, 732, 252));
        // The OK button is the only control that takes the focus.
        QCOMPARE(QApplication::focusWidget(), version->Command1);
        QTest::keyClick(version->Command1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), version->Command1);

        // Clicking OK unloads the window, so loadedWindow returns null while the main window stays
        // visible.
        QTest::mouseClick(version->Command1, Qt::LeftButton);
        QCOMPARE(ui::loadedWindow<I_VER>(), nullptr);
        QVERIFY(main->isVisible());
    }

    void testVersionWindowSitsOnTheMainWindow_data() {
        QTest::addColumn<int>("mainTop");
        // -1 leaves the main window where start-up put it. 0 moves its frame to the top edge of
        // the screen.
        QTest::newRow("where start-up put it") << -1;
        QTest::newRow("at the top of the screen") << 0;
    }
    void testVersionWindowSitsOnTheMainWindow() {
        QFETCH(int, mainTop);
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        if (mainTop >= 0)
            main->move(main->frameGeometry().left(), mainTop);
        QTRY_VERIFY(mainTop < 0 || main->frameGeometry().top() == mainTop);

        main->SU_VER->trigger();
        I_VER* version = ui::loadedWindow<I_VER>();
        QVERIFY(QTest::qWaitForWindowExposed(version));
        const QRect under = main->frameGeometry();
        const QRect over = version->frameGeometry();
        QCOMPARE(over.left(), under.left());
        // QRect::bottom is top + height − 1, so bottom + 1 is the first row below. The version
        // window ends directly above the main window: with the main window at top 0, its bottom is
        // −1.
        QCOMPARE(over.bottom() + 1, under.top());
        if (mainTop == 0)
            QVERIFY(over.top() < 0); // it reaches above the screen's upper edge

        // Placed on load only: shown again, it stays where the user moved it.
        version->move(over.topLeft() + QPoint(40, 300));
        const QPoint moved = version->pos();
        main->SU_VER->trigger();
        QCOMPARE(ui::loadedWindow<I_VER>(), version);
        // The same window, shown again, keeps the moved position. Placement happens only when it
        // is loaded.
        QCOMPARE(version->pos(), moved);
    }

    void testApplicationIcon() {
        const QIcon icon = ui::applicationIcon();
        const QList<QSize> sizes = icon.availableSizes();
        QVERIFY(sizes.contains(QSize(32, 32)));
        QVERIFY(sizes.contains(QSize(16, 16)));
        // A drawing, not an empty square: both images have opaque and clear pixels.
        for (int size : {16, 32}) {
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // The centre pixel must be opaque and the bottom-left corner not fully opaque, which
            // rules out an empty or solid square.
            QVERIFY(image.pixelColor(size / 2, size / 2).alpha() == 255);
            QVERIFY(image.pixelColor(0, size - 1).alpha() < 255);
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
