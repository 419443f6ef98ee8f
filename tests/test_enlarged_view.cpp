// The enlarged view and its display settings window, driven as a user would, with the colour
// and font dialogs answered in place of the user; checks what the view shows and what the
// display settings file holds.
#include "AppDirFixture.h"
#include "DialogScript.h"
#include "WindowHelpers.h"

#include "common/Globals.h"
#include "ui/ActivationTracker.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/KAKUDAI_SET.h"
#include "windows/browse/KAKU_GREP.h"

#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>

namespace {

// The caption prefix; openView appends the record's title to it.
const QString VIEW_CAPTION = QStringLiteral("拡大表示 ： 【タイトル】");

QByteArray crlfLines(const QList<QByteArray>& lines) {
    QByteArray text;
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text;
}

// Builds the Shift-JIS bytes the settings file holds for a font name.
QByteArray shiftJis(const QString& text) {
    QStringEncoder encoder("Shift_JIS");
    return encoder.encode(text);
}

// Black text on white, "Noto Sans CJK JP" 9 point.
const QByteArray WHITE_FILE =
    crlfLines({" 16777215 ", " 0 ", "Noto Sans CJK JP", " 9 ", "False", "False"});

// Gives true only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the browse window does on "拡大表示": text and caption into the view, then show it.
KAKU_GREP* openView(const QString& text, const QString& title) {
    // A second call returns the same view, as testSecondOpeningReplacesTextAndCaptionOnly checks.
    // The helper gives null if the view does not become active in time, so callers must QVERIFY
    // the result.
    KAKU_GREP* view = ui::loadWindow<KAKU_GREP>();
    view->Text1->setPlainText(text);
    view->setWindowTitle(VIEW_CAPTION + title);
    ui::showWindow<KAKU_GREP>();
    return QTest::qWaitForWindowActive(view) ? view : nullptr;
}

// Clicks a command on a window's menu bar.
void clickMenu(QMainWindow* window, QAction* command) {
    // The commands sit directly on the menu bar, so clicking the centre of the action's rectangle
    // on the bar triggers them.
    QMenuBar* bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(command).center());
}

KAKUDAI_SET* openSettings(KAKU_GREP* view) {
    clickMenu(view, view->SET_DATA);
    // Gives null when no settings window was loaded or when it does not become active in time.
    KAKUDAI_SET* settings = ui::loadedWindow<KAKUDAI_SET>();
    return settings && QTest::qWaitForWindowActive(settings) ? settings : nullptr;
}

QColor backColour(const QWidget* box) {
    // The view and the preview both show background and text through the Base and Text palette
    // roles.
    return box->palette().color(QPalette::Base);
}
QColor textColour(const QWidget* box) {
    return box->palette().color(QPalette::Text);
}

// A temporary application directory without a database, KAKUDAI_PATH pointing into it.
struct ViewAppDir : AppDirFixture {
    // Database::None sets up no database. KAKUDAI_PATH is global and is pointed into this
    // directory for each test, so a test has no settings file unless it writes one.
    ViewAppDir() : AppDirFixture(Database::None) { KAKUDAI_PATH = path("KAKUDAI.DAT"); }
};

// The view's look before any setting: the system's window colours and its default font.
struct InitialLook {
    // These defaults are read from the application before any setting is applied; the font is the
    // one for QPlainTextEdit.
    QColor back = QApplication::palette().color(QPalette::Base);
    QColor text = QApplication::palette().color(QPalette::Text);
    QFont font = QApplication::font("QPlainTextEdit");

    // The file's font lines written from that font: name and size.
    QByteArray nameLine() const { return shiftJis(font.family()); }
    // QByteArray::number formats a double in 'g' format with six significant digits, so 9.0 gives
    // "9", which the blanks then surround.
    QByteArray sizeLine() const { return " " + QByteArray::number(font.pointSizeF()) + " "; }
};

} // namespace

class TestEnlargedView : public QObject {
    Q_OBJECT

private slots:
    // Installed once, before any window of the run is shown.
    void initTestCase() { ui::ActivationTracker::install(); }

    // No settings file exists yet, and activating the view must write one from the initial look.
    // The file gets the two window codes also seen in the display settings "system colours" row,
    // the default font's name and size, and False for bold and italic.
    void testFirstActivationCreatesTheFileFromTheInitialLook() {
        ViewAppDir app;
        KAKU_GREP* view = openView(QStringLiteral("九時 会議\r\n十時 来客"), "会議");
        QVERIFY(view);

        const InitialLook initial;
        QCOMPARE(fileBytes(KAKUDAI_PATH),
                 crlfLines({"-2147483643 ", "-2147483640 ", initial.nameLine(), initial.sizeLine(),
                            "False", "False"}));
        QCOMPARE(backColour(view->Text1), initial.back);
        QCOMPARE(textColour(view->Text1), initial.text);
        QCOMPARE(view->windowTitle(), VIEW_CAPTION + "会議");
        // The CR LF given in the text shows as a single line break in the view.
        QCOMPARE(view->Text1->toPlainText(), QStringLiteral("九時 会議\n十時 来客"));
    }

    // The rows show how a damaged file is repaired. Every value read up to the first failing line
    // is kept, and the rest comes from the initial look or False. A size the view cannot show,
    // such as 0, counts as failed. The file is then written back whole.
    void testDamagedFileIsRepairedOnActivation_data() {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QColor>("back");
        // The file afterwards; NAME and SIZE stand for the view's initial font.
        QTest::addColumn<QByteArray>("repaired");
        const QColor initialBack = InitialLook().back;
        const QByteArray mincho = shiftJis(QStringLiteral("ＭＳ 明朝"));
        const QList<QByteArray> six{" 255 ", " 65280 ", mincho, " 14 ", "True", "True"};
        const QByteArray initialFile =
            crlfLines({"-2147483643 ", "-2147483640 ", "NAME", "SIZE", "False", "False"});
        // When the first line already fails, nothing is kept, and the file becomes the initial
        // look with window colours.
        QTest::newRow("five lines") << crlfLines(six.mid(0, 5)) << initialBack << initialFile;
        QTest::newRow("LF alone") << crlfLines(six).replace("\r\n", "\n") << initialBack
                                  << initialFile;
        QTest::newRow("colour out of range")
            << crlfLines(QList<QByteArray>{"2147483648 "} + six.mid(1)) << initialBack
            << initialFile;
        // 255 has red in its lowest byte, so the kept background shows red.
        QTest::newRow("line 4 no number")
            << crlfLines({" 255 ", " 65280 ", mincho, "big", "True", "True"}) << QColor(Qt::red)
            << crlfLines({" 255 ", " 65280 ", mincho, "SIZE", "False", "False"});
        QTest::newRow("size the view cannot show")
            << crlfLines({" 255 ", " 65280 ", mincho, " 0 ", "True", "True"}) << QColor(Qt::red)
            << crlfLines({" 255 ", " 65280 ", mincho, "SIZE", "False", "False"});
        // Bold "1" is kept as yes and written back as "True"; the failing italic falls back to
        // False.
        QTest::newRow("italic no word")
            << crlfLines({" 255 ", " 65280 ", mincho, " 14 ", "1", "Ja"}) << QColor(Qt::red)
            << crlfLines({" 255 ", " 65280 ", mincho, " 14 ", "True", "False"});
    }
    void testDamagedFileIsRepairedOnActivation() {
        QFETCH(QByteArray, damaged);
        QFETCH(QColor, back);
        QFETCH(QByteArray, repaired);
        ViewAppDir app;
        QVERIFY(writeFile(KAKUDAI_PATH, damaged));
        const InitialLook initial;

        KAKU_GREP* view = openView("予定", "");
        QVERIFY(view);
        QCOMPARE(backColour(view->Text1), back);
        // The placeholders are swapped for the initial font's lines. "NAME" and "SIZE" occur in no
        // other line.
        QCOMPARE(fileBytes(KAKUDAI_PATH),
                 repaired.replace("NAME", initial.nameLine()).replace("SIZE", initial.sizeLine()));
    }

    // The settings window opens with its top-right corner on the view's. Command3, Command4 and
    // Command5 ask for background, text colour and font, and only change the preview. Command1
    // saves, closes the settings window and applies the look to the view.
    void testSettingsWindowChangesTheViewWhenItCloses() {
        ViewAppDir app;
        QVERIFY(writeFile(KAKUDAI_PATH, WHITE_FILE));
        KAKU_GREP* view = openView("予定", "会議");
        QVERIFY(view);
        QCOMPARE(backColour(view->Text1), QColor(Qt::white));

        KAKUDAI_SET* settings = openSettings(view);
        QVERIFY(settings);
        QCOMPARE(settings->windowTitle(), QStringLiteral("拡大設定"));
        QCOMPARE(settings->frameGeometry().topRight(), view->frameGeometry().topRight());
        QCOMPARE(backColour(settings->Text1), QColor(Qt::white));
        QCOMPARE(settings->Text1->font().family(), QStringLiteral("Noto Sans CJK JP"));

        DialogScript dialogs;
        // Queued answers are used in the order the dialogs appear: the first goes to the
        // background, the second to the text colour.
        dialogs.answerColor(QColor(0, 0, 128));
        dialogs.answerColor(QColor(255, 255, 0));
        QFont chosen(QStringLiteral("Noto Serif CJK JP"), 14);
        chosen.setBold(true);
        chosen.setItalic(true);
        // Underline has no line in the file, so it is dropped and the view ends without it.
        chosen.setUnderline(true); // not part of the settings
        dialogs.answerFont(chosen);
        QTest::mouseClick(settings->Command3, Qt::LeftButton);
        QTest::mouseClick(settings->Command4, Qt::LeftButton);
        QTest::mouseClick(settings->Command5, Qt::LeftButton);
        QVERIFY(dialogs.verifyAllShown());
        // The dialogs start from what the preview shows.
        QCOMPARE(dialogs.colorsOffered(), (QList<QColor>{Qt::white, Qt::black}));
        QCOMPARE(dialogs.fontsOffered().value(0).family(), QStringLiteral("Noto Sans CJK JP"));
        QCOMPARE(dialogs.fontsOffered().value(0).pointSizeF(), 9.0);
        QCOMPARE(backColour(settings->Text1), QColor(0, 0, 128));
        QCOMPARE(textColour(settings->Text1), QColor(255, 255, 0));
        QVERIFY(settings->Text1->font().bold());
        // The view changes only once the settings are saved.
        QCOMPARE(backColour(view->Text1), QColor(Qt::white));

        QTest::mouseClick(settings->Command1, Qt::LeftButton);
        QCOMPARE(ui::loadedWindow<KAKUDAI_SET>(), nullptr);
        QCOMPARE(fileBytes(KAKUDAI_PATH),
                 crlfLines({" 8388608 ", " 65535 ", "Noto Serif CJK JP", " 14 ", "True", "True"}));
        // The view has to be active again after the settings window goes before its look is
        // checked.
        QVERIFY(QTest::qWaitForWindowActive(view));
        QCOMPARE(backColour(view->Text1), QColor(0, 0, 128));
        QCOMPARE(textColour(view->Text1), QColor(255, 255, 0));
        const QFont font = view->Text1->font();
        QCOMPARE(font.family(), QStringLiteral("Noto Serif CJK JP"));
        QCOMPARE(font.pointSizeF(), 14.0);
        QVERIFY(font.bold() && font.italic() && !font.underline());
    }

    // Cancelled dialogs, answered with nullopt, leave the preview as it was. Command2 closes the
    // window without saving, so neither the file nor the view changes, even though the text colour
    // was previewed as red.
    void testCancelChangesNothing() {
        ViewAppDir app;
        QVERIFY(writeFile(KAKUDAI_PATH, WHITE_FILE));
        KAKU_GREP* view = openView("予定", "会議");
        QVERIFY(view);
        KAKUDAI_SET* settings = openSettings(view);
        QVERIFY(settings);
        const QFont previewFont = settings->Text1->font();

        DialogScript dialogs;
        dialogs.answerColor(std::nullopt);
        dialogs.answerFont(std::nullopt);
        QTest::mouseClick(settings->Command3, Qt::LeftButton);
        QTest::mouseClick(settings->Command5, Qt::LeftButton);
        QCOMPARE(backColour(settings->Text1), QColor(Qt::white));
        QCOMPARE(settings->Text1->font(), previewFont);

        dialogs.answerColor(QColor(Qt::red));
        QTest::mouseClick(settings->Command4, Qt::LeftButton);
        QCOMPARE(textColour(settings->Text1), QColor(Qt::red));
        QTest::mouseClick(settings->Command2, Qt::LeftButton);
        QCOMPARE(ui::loadedWindow<KAKUDAI_SET>(), nullptr);
        QVERIFY(QTest::qWaitForWindowActive(view));
        QCOMPARE(fileBytes(KAKUDAI_PATH), WHITE_FILE);
        QCOMPARE(textColour(view->Text1), QColor(Qt::black));

        // Opened again, the window starts from the file, not from the unsaved preview.
        settings = openSettings(view);
        QVERIFY(settings);
        // The unsaved red preview is forgotten, and the window starts from the file's black text.
        QCOMPARE(textColour(settings->Text1), QColor(Qt::black));
        QVERIFY(dialogs.verifyAllShown());
    }

    void testFailedSaveKeepsTheSettingsWindowOpen() {
        ViewAppDir app;
        QVERIFY(writeFile(KAKUDAI_PATH, WHITE_FILE));
        KAKU_GREP* view = openView("予定", "");
        KAKUDAI_SET* settings = openSettings(view);
        QVERIFY(settings);
        // Pointing the path at the directory makes the save fail. The settings window must then
        // stay loaded and visible.
        KAKUDAI_PATH = app.dir(); // a folder: cannot be written as a file
        QTest::mouseClick(settings->Command1, Qt::LeftButton);
        QCOMPARE(ui::loadedWindow<KAKUDAI_SET>(), settings);
        QVERIFY(settings->isVisible());
    }

    // The file is changed to a red background behind the view. When one of the program's own
    // dialogs comes and goes, the view keeps white. Only after another program window was active
    // does the view read the file again and show red.
    void testViewRereadsTheFileOnlyComingFromAnotherProgramWindow() {
        ViewAppDir app;
        QVERIFY(writeFile(KAKUDAI_PATH, WHITE_FILE));
        KAKU_GREP* view = openView("予定", "");
        QVERIFY(view);

        // A dialog of the program's own comes and goes: the file is not read.
        QVERIFY(writeFile(KAKUDAI_PATH, crlfLines({" 255 ", " 0 ", "Sans", " 9 ", "0", "0"})));
        auto* box = new QDialog(view);
        box->show();
        QVERIFY(QTest::qWaitForWindowActive(box));
        delete box;
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        QCOMPARE(backColour(view->Text1), QColor(Qt::white));

        // Another window of the program and back: it is.
        ui::showWindow<OtherWindow>();
        QVERIFY(QTest::qWaitForWindowActive(ui::loadedWindow<OtherWindow>()));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        QCOMPARE(backColour(view->Text1), QColor(Qt::red));
    }

    void testPlacedFromTheScreenSize() {
        ViewAppDir app;
        KAKU_GREP* view = openView("", "");
        QVERIFY(view);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Three quarters of the screen, left edge at 7/32 of its width, top at a tenth.
        QCOMPARE(view->size(),
                 QSize(qRound(0.75 * screen.width()), qRound(0.75 * screen.height())));
        QCOMPARE(view->pos(), screen.topLeft() + QPoint(qRound(7.0 / 32 * screen.width()),
                                                        qRound(0.1 * screen.height())));
    }

    void testTextFillsTheClientAreaExceptWhenMinimized() {
        ViewAppDir app;
        KAKU_GREP* view = openView("予定", "");
        QVERIFY(view);
        // The text box must cover the central widget exactly, and the width check rules out a
        // degenerate layout.
        const auto fillsClientArea = [view] {
            return view->Text1->geometry() == view->centralWidget()->rect() &&
                   view->Text1->width() > 300;
        };
        QVERIFY(fillsClientArea());
        view->resize(500, 400);
        // Resizes and window states arrive asynchronously, hence the QTRY checks throughout.
        QTRY_VERIFY(fillsClientArea());

        view->showMinimized();
        QTRY_VERIFY(view->isMinimized());
        const QRect minimizedText = view->Text1->geometry();
        view->resize(420, 330);
        QTRY_COMPARE(view->size(), QSize(420, 330));
        // While the view is minimized, resizing it must not move or resize the text box.
        QCOMPARE(view->Text1->geometry(), minimizedText);

        view->showNormal();
        QTRY_VERIFY(!view->isMinimized());
        QTRY_VERIFY(fillsClientArea());
        view->showMaximized();
        QTRY_VERIFY(view->isMaximized());
        QTRY_VERIFY(fillsClientArea());
    }

    // The view is moved and resized by hand, then another window is shown. Opening the view again
    // must return the same window with the new text and caption, keeping the place and size the
    // user gave it.
    void testSecondOpeningReplacesTextAndCaptionOnly() {
        ViewAppDir app;
        KAKU_GREP* view = openView("一件目", "会議");
        QVERIFY(view);
        view->move(view->pos() + QPoint(13, 17));
        view->resize(444, 333);
        QTRY_COMPARE(view->size(), QSize(444, 333));
        const QPoint place = view->pos();

        ui::showWindow<OtherWindow>();
        QVERIFY(QTest::qWaitForWindowActive(ui::loadedWindow<OtherWindow>()));
        QCOMPARE(openView("二件目", "出張"), view);
        QCOMPARE(view->Text1->toPlainText(), QStringLiteral("二件目"));
        QCOMPARE(view->windowTitle(), QStringLiteral("拡大表示 ： 【タイトル】出張"));
        QCOMPARE(view->pos(), place);
        QCOMPARE(view->size(), QSize(444, 333));
    }

    void testClosingTheViewClosesTheSettingsWindow_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("menu 終了(&X)") << true;
        QTest::newRow("close box") << false;
    }
    void testClosingTheViewClosesTheSettingsWindow() {
        QFETCH(bool, byMenu);
        ViewAppDir app;
        KAKU_GREP* view = openView("予定", "");
        QVERIFY(view);
        QVERIFY(openSettings(view));
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view));
        // The QPointer becomes null once the view is deleted, which shows closing destroys the
        // view and does not just hide it.
        QPointer<KAKU_GREP> watched = view;
        if (byMenu)
            clickMenu(view, view->KAKU_GREP_END);
        else
            view->close();
        // Right after the close, neither window is loaded any more, so closing the view also
        // unloads the settings window.
        QCOMPARE(ui::loadedWindow<KAKUDAI_SET>(), nullptr);
        QCOMPARE(ui::loadedWindow<KAKU_GREP>(), nullptr);
        QTRY_VERIFY(watched.isNull());
    }

    void testMenuCommandsActAtOnce() {
        ViewAppDir app;
        KAKU_GREP* view = openView("予定", "");
        QVERIFY(view);
        // Both commands sit directly on the bar with no submenus. Alt with the access key C opens
        // the settings window like a click.
        const QList<QAction*> commands = view->menuBar()->actions();
        QCOMPARE(commands.size(), 2);
        QCOMPARE(commands.value(0)->text(), QStringLiteral("設定（&C）"));
        QCOMPARE(commands.value(1)->text(), QStringLiteral("終了(&X)"));
        for (QAction* command : commands)
            QVERIFY(!command->menu());
        // Alt and the access key work like a click.
        QTest::keyClick(view, Qt::Key_C, Qt::AltModifier);
        QVERIFY(ui::loadedWindow<KAKUDAI_SET>());
    }
};

QTEST_MAIN(TestEnlargedView)
#include "test_enlarged_view.moc"
