// Help in every window: F1 opens the help file at the topic of the window with the focus (the
// contents for a window without one), a help command's F1 is a real key press that reaches
// the same handler, a missing help file is reported, the main window's close ends help, and
// the help file has every topic the windows name.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "ui/ActivationTracker.h"
#include "ui/HelpKey.h"
#include "ui/HelpViewer.h"
#include "ui/Keys.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/KAKUDAI_SET.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/I_VER.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>

namespace {

QString helpSource() {
    return QFINDTESTDATA("../help/MIRTE.html");
}

S_MAIN* startProgram(const AppDirFixture& dir, bool withHelpFile = true) {
    if (withHelpFile)
        QFile::copy(helpSource(), dir.path(QStringLiteral("MIRTE.HLP")));
    if (Main(dir.executablePath()) != StartResult::Running)
        return nullptr;
    S_MAIN* main = ui::loadedWindow<S_MAIN>();
    return main && QTest::qWaitForWindowActive(main) ? main : nullptr;
}

// The anchor the help viewer shows, or "" while it is closed.
QString shownAnchor() {
    ui::HelpViewer* viewer = ui::HelpViewer::current();
    return viewer && viewer->isVisible() ? viewer->browser()->source().fragment() : QString();
}

// Every anchor name the document defines.
QSet<QString> anchorsOf(const QTextDocument& document) {
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (const QString& name : it.fragment().charFormat().anchorNames())
                names.insert(name);
    return names;
}

// Where the anchor's block begins in the laid-out document, or -1 when there is none.
qreal anchorTop(QTextDocument& document, const QString& anchor) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return document.documentLayout()->blockBoundingRect(block).top();
    return -1;
}

// Shows one window of the program and makes it the active one.
using WindowOpener = std::function<QWidget*()>;

template <class W> WindowOpener programWindow() {
    return [] { return static_cast<QWidget*>(ui::showWindowNormal<W>()); };
}

const std::map<QString, std::pair<WindowOpener, QString>>& windowTopics() {
    static const std::map<QString, std::pair<WindowOpener, QString>> table{
        {"S_MAIN", {programWindow<S_MAIN>(), "topic3"}},
        {"S_WRITE", {programWindow<S_WRITE>(), "topic20"}},
        {"S_PRN", {programWindow<S_PRN>(), "topic20"}},
        {"KAKU_GREP", {programWindow<KAKU_GREP>(), "topic24"}},
        {"DB_PASWARD_SET", {programWindow<DB_PASWARD_SET>(), "topic17"}},
        {"I_VER", {programWindow<I_VER>(), "contents"}},
        {"KAKUDAI_SET", {programWindow<KAKUDAI_SET>(), "contents"}},
        {"DB_PASWARD",
         {[] {
              auto* prompt = new DB_PASWARD;
              prompt->show();
              return static_cast<QWidget*>(prompt);
          },
          "contents"}},
    };
    return table;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ui::ActivationTracker::install();
        ui::HelpKey::install([] { return HELP_FILE; });
    }

    void testF1OpensTheTopicOfTheFocusedWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("sent");
        for (const auto& [name, opener] : windowTopics()) {
            QTest::newRow(qPrintable(name + " pressed")) << name << false;
            QTest::newRow(qPrintable(name + " sent")) << name << true;
        }
    }
    void testF1OpensTheTopicOfTheFocusedWindow() {
        QFETCH(QString, window);
        QFETCH(bool, sent);
        const auto& [open, anchor] = windowTopics().at(window);
        AppDirFixture dir;
        MessageBoxScript boxes;
        QVERIFY(startProgram(dir));
        // The enlarged view's settings window belongs to an open view.
        if (window == "KAKUDAI_SET")
            ui::showWindow<KAKU_GREP>();

        QWidget* shown = open();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        if (sent) {
            ui::sendF1(); // posted: it arrives with the next events, as a real key press
        } else {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == shown ? focus : shown, Qt::Key_F1);
        }
        QTRY_COMPARE(shownAnchor(), anchor);

        // The topic's heading stands at the top of the viewer.
        QTextBrowser* browser = ui::HelpViewer::current()->browser();
        QTRY_VERIFY(qAbs(anchorTop(*browser->document(), anchor) -
                         browser->verticalScrollBar()->value()) < 40);
    }

    void testHelpViewerIsOneWindowThatFollowsEachRequest() {
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        QTest::keyClick(main->Command1, Qt::Key_F1);
        QCOMPARE(shownAnchor(), QStringLiteral("topic3"));
        QPointer<ui::HelpViewer> viewer = ui::HelpViewer::current();
        // The viewer is not one of the program's windows: it has no topic of its own.
        QVERIFY(!qobject_cast<ui::ProgramWindow*>(viewer.data()));

        QWidget* entry = ui::showWindowNormal<S_WRITE>();
        QVERIFY(QTest::qWaitForWindowActive(entry));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        QCOMPARE(ui::HelpViewer::current(), viewer.data());
        QCOMPARE(shownAnchor(), QStringLiteral("topic20"));

        // Other keys and F1 with a modifier open nothing.
        viewer->close();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1, Qt::ShiftModifier);
        QTRY_VERIFY(!ui::HelpViewer::current());
    }

    void testMainWindowCloseEndsHelp() {
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        main->HELP_PRN->trigger();
        QTRY_COMPARE(shownAnchor(), QStringLiteral("topic3"));
        QPointer<ui::HelpViewer> viewer = ui::HelpViewer::current();
        main->close();
        QVERIFY(!viewer || !viewer->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!viewer);
    }

    // The change's message is a real box: once it has closed, the focus has not yet come back
    // to any window, and the help must still open at the change window's topic.
    void testHelpAfterAPasswordChange() {
        AppDirFixture dir;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        QTest::mouseClick(main->Command5, Qt::LeftButton);
        auto* window = ui::loadedWindow<DB_PASWARD_SET>();
        QVERIFY(window && QTest::qWaitForWindowActive(window));
        for (int box : {1, 2}) {
            window->MaskEdBox1[box]->setFocus();
            QTest::keyClicks(window->MaskEdBox1[box], QStringLiteral("new"));
        }
        QStringList boxTexts;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&boxTexts] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxTexts.append(box->text());
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        });
        closer.start(50);

        QTest::mouseClick(window->Command1, Qt::LeftButton);

        QCOMPARE(boxTexts, QStringList{QStringLiteral("パスワードが変更されました。")});
        QTRY_COMPARE(shownAnchor(), QStringLiteral("topic17"));
    }

    void testMissingHelpFileIsReported() {
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir, false);
        QVERIFY(main);
        boxes.expect(QStringLiteral("ヘルプファイルが見つかりません。\r\n『") + dir.dir() +
                         QStringLiteral("/MIRTE.HLP』"),
                     QMessageBox::Warning, QStringLiteral("エラー"));
        QTest::keyClick(main->Command1, Qt::Key_F1);
        QVERIFY(boxes.verifyAllShown());
        QVERIFY(!ui::HelpViewer::current());
    }

    void testHelpFileHasEveryTopicAndNoBrokenLink() {
        QFile file(helpSource());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QTextDocument document;
        document.setHtml(html);
        const QSet<QString> anchors = anchorsOf(document);
        for (const char* topic : {"contents", "topic3", "topic17", "topic20", "topic24", "topic30",
                                  "search", "exports", "oldbook"})
            QVERIFY2(anchors.contains(QString::fromLatin1(topic)), topic);
        const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        for (const QRegularExpressionMatch& m : link.globalMatch(html))
            QVERIFY2(anchors.contains(m.captured(1)), qPrintable(m.captured(1)));
        // The date forms the entry window takes are explained.
        const QString text = document.toPlainText();
        QVERIFY(text.contains(QStringLiteral("1999/12/1")));
        QVERIFY(text.contains(QStringLiteral("1999年12月1日")));
        QVERIFY(text.contains(QStringLiteral("令和8年12月13日")));
    }

    // Topic 20 serves two windows: its page starts with both, each a link to its section.
    void testTopic20StartsWithBothWindows() {
        QFile file(helpSource());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        const qsizetype topic = html.indexOf(QStringLiteral("name=\"topic20\""));
        QVERIFY(topic > 0);
        const QString opening = html.mid(topic, html.indexOf(QStringLiteral("<h2"), topic) - topic);
        for (const char* section : {"entry", "browse"})
            QVERIFY2(opening.contains(QStringLiteral("href=\"#%1\"").arg(section)), section);
    }

    // The viewer goes back, forward and to the contents, by its tool bar and by the keys.
    void testViewerGoesBackForwardAndToContents() {
        AppDirFixture dir;
        MessageBoxScript boxes;
        S_MAIN* main = startProgram(dir);
        QVERIFY(main);
        QTest::keyClick(main->Command1, Qt::Key_F1);
        QCOMPARE(shownAnchor(), QStringLiteral("topic3"));
        ui::HelpViewer* viewer = ui::HelpViewer::current();
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        const auto button = [&](const QString& text) {
            for (QAction* action : viewer->findChild<QToolBar*>()->actions())
                if (action->text() == text)
                    return action;
            return static_cast<QAction*>(nullptr);
        };
        QVERIFY(button(QStringLiteral("戻る")) && !button(QStringLiteral("戻る"))->isEnabled());
        QVERIFY(button(QStringLiteral("進む")) && !button(QStringLiteral("進む"))->isEnabled());

        button(QStringLiteral("目次"))->trigger();
        QCOMPARE(shownAnchor(), QStringLiteral("contents"));
        QVERIFY(button(QStringLiteral("戻る"))->isEnabled());
        QTest::keyClick(viewer->browser(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(shownAnchor(), QStringLiteral("topic3"));
        QVERIFY(button(QStringLiteral("進む"))->isEnabled());
        QTest::keyClick(viewer->browser(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(shownAnchor(), QStringLiteral("contents"));
        button(QStringLiteral("戻る"))->trigger();
        QCOMPARE(shownAnchor(), QStringLiteral("topic3"));
        QTest::keyClick(viewer->browser(), Qt::Key_Home, Qt::AltModifier);
        QCOMPARE(shownAnchor(), QStringLiteral("contents"));
        viewer->close();
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
