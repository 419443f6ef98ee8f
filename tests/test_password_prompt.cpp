// The password prompt at start-up: its layout, every try with DB_PAS and PAS_RESULT after it,
// the refusal, cancelling, and when start-up asks at all.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "PasswordPromptUser.h"
#include "StartupDriver.h"
#include "StoreFixtures.h"
#include "Typing.h"

#include "app/Startup.h"
#include "common/Globals.h"
#include "store/Database.h"
#include "ui/CaptionFit.h"
#include "ui/Twips.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using Database = AppDirFixture::Database;
// Registering the enum lets QTest::addColumn and QFETCH carry it as a data column in the
// data-driven tests below.
Q_DECLARE_METATYPE(AppDirFixture::Database)

namespace {

// Each refused try must raise exactly this warning text, with the warning icon and the title エラー,
// as MessageBoxScript checks.
const QString refusalText = QStringLiteral("パスワードが違います。");

using fixtures::visibleWindows;

} // namespace

// Registering Try lets QList<Try> serve as a data column in testTries_data.
Q_DECLARE_METATYPE(Try)

class TestPasswordPrompt : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after every test function and data row, so prompts left open on purpose, as
    // in testCancelLeavesThePromptToStartUp, do not carry over into the next test.
    void cleanup() { AppDirFixture::closeAllWindows(); }

    void testLayout();
    void testTries_data();
    void testTries();
    void testCancelLeavesThePromptToStartUp();
    void testClosingByOtherMeansCountsAsCancel();
    void testStartUpAsksWhenTheEntrySaysSo_data();
    void testStartUpAsksWhenTheEntrySaysSo();
    void testCancelAfterRefusalsEndsStartUp();
};

void TestPasswordPrompt::testLayout() {
    AppDirFixture app(Database::Encrypted);
    APP_PATH = app.dir();
    DB_NAME = app.databasePath();
    auto* prompt = new DB_PASWARD;
    prompt->show();
    QVERIFY(QTest::qWaitForWindowActive(prompt));

    QCOMPARE(prompt->windowTitle(), QStringLiteral("パスワード入力"));
    // No control box: no system menu, no close, minimize or maximize button.
    const Qt::WindowFlags flags = prompt->windowFlags();
    for (Qt::WindowType hint : {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        QVERIFY(!(flags & hint));
    // Its height as designed; wide enough for the title bar to show the whole title, with the
    // controls in the middle of the room the title needs.
    const QSize designed = ui::twipsSize(2532, 1092);
    // The height must match the design exactly; only the width may grow.
    QCOMPARE(prompt->height(), designed.height());
    QCOMPARE(prompt->width(), qMax(designed.width(), ui::titleWidth(prompt)));
    // The controls move right by half of the extra width. If the title needs 40 px more than the
    // designed width, shift is 20 and every control sits 20 px right of its designed place.
    const int shift = (prompt->width() - designed.width()) / 2;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The one-pixel tolerance absorbs the rounding when an odd width or height is halved to centre
    // the window.
    QVERIFY(qAbs(prompt->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(prompt->frameGeometry().center().y() - screen.center().y()) <= 1);

    QCOMPARE(prompt->Label1->geometry(), ui::twipsRect(600, 120, 1332, 252).translated(shift, 0));
    QCOMPARE(prompt->Text1->geometry(), ui::twipsRect(120, 360, 2292, 264).translated(shift, 0));
    QCOMPARE(prompt->Command1->geometry(), ui::twipsRect(120, 720, 1092, 252).translated(shift, 0));
    QCOMPARE(prompt->Command2->geometry(),
             ui::twipsRect(1320, 720, 1092, 252).translated(shift, 0));
    QCOMPARE(prompt->Label1->text(), QStringLiteral("パスワード入力"));
    QCOMPARE(prompt->Label1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(prompt->Command1->text(), QStringLiteral("ＯＫ"));
    QCOMPARE(prompt->Command2->text(), QStringLiteral("キャンセル"));

    // The tab order runs from the text box to OK and then to Cancel.
    QVERIFY(prompt->Text1->hasFocus());
    QTest::keyClick(prompt->Text1, Qt::Key_Tab);
    QVERIFY(prompt->Command1->hasFocus());
    QTest::keyClick(prompt->Command1, Qt::Key_Tab);
    QVERIFY(prompt->Command2->hasFocus());

    // Every character shows as "*", Japanese ones too.
    fixtures::typeText(prompt->Text1, QStringLiteral("秘密;'\"x"));
    // Six characters were typed (秘, 密, ;, ', " and x), so six asterisks must show.
    QCOMPARE(prompt->Text1->displayText(), QStringLiteral("******"));

    // Neither button is a default one and no key cancels.
    QTest::keyClick(prompt->Command2, Qt::Key_Return);
    QTest::keyClick(prompt->Text1, Qt::Key_Escape);
    // Had Return on Cancel or Escape cancelled, PAS_RESULT would be 13, and acceptance would make
    // it 55; it must stay 0 and the prompt must stay open.
    QCOMPARE(PAS_RESULT, 0);
    QVERIFY(prompt->isVisible());
}

// Each row gives the database kind, its password, the tries in order, and whether the last try is
// accepted; every earlier try is expected to be refused.
void TestPasswordPrompt::testTries_data() {
    QTest::addColumn<Database>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<Try>>("tries");
    QTest::addColumn<bool>("lastAccepted");

    // The trailing blank is part of the password. The trimmed form and the quoted form must both
    // be refused, so the input is compared untrimmed and unquoted.
    const QString odd = QStringLiteral("秘密;pwd='x\" ");
    QTest::newRow("no password: the empty box is accepted")
        << Database::Plain << QString() << QList<Try>{{QString()}} << true;
    QTest::newRow("no password: a typed one is refused")
        << Database::Plain << QString() << QList<Try>{{QStringLiteral("x")}} << false;
    QTest::newRow("wrong, wrong again, then right")
        << Database::Encrypted << QStringLiteral("secret")
        << QList<Try>{{QStringLiteral("wrong")},
                      {QStringLiteral("Secret"), Try::Enter},
                      {QStringLiteral("secret")}}
        << true;
    QTest::newRow("; quotes, Japanese and a blank taken exactly as typed")
        << Database::Encrypted << odd
        << QList<Try>{{odd.trimmed()}, {QStringLiteral("'") + odd + QStringLiteral("'")}, {odd}}
        << true;
    QTest::newRow("Enter with Shift") << Database::Encrypted << QStringLiteral("pw")
                                      << QList<Try>{{QStringLiteral("no"), Try::ShiftEnter},
                                                    {QStringLiteral("pw"), Try::ShiftEnter}}
                                      << true;
    QTest::newRow("Enter with Ctrl") << Database::Encrypted << QStringLiteral("pw")
                                     << QList<Try>{{QStringLiteral("pw"), Try::CtrlEnter}} << true;
    QTest::newRow("Enter with Alt") << Database::Encrypted << QStringLiteral("pw")
                                    << QList<Try>{{QStringLiteral("pw"), Try::AltEnter}} << true;
    QTest::newRow("Enter of the keypad")
        << Database::Encrypted << QStringLiteral("pw")
        << QList<Try>{{QStringLiteral("pw"), Try::KeypadEnter}} << true;
    // Without a database file, even the empty box is refused, unlike the plain-database row.
    QTest::newRow("no database file: every try is refused")
        << Database::None << QString() << QList<Try>{{QString()}, {QStringLiteral("secret")}}
        << false;
}

void TestPasswordPrompt::testTries() {
    QFETCH(Database, database);
    QFETCH(QString, password);
    QFETCH(QList<Try>, tries);
    QFETCH(bool, lastAccepted);
    AppDirFixture app(database, password);
    APP_PATH = app.dir();
    DB_NAME = app.databasePath();
    MessageBoxScript boxes;
    QPointer<DB_PASWARD> prompt = new DB_PASWARD;
    prompt->show();
    QVERIFY(QTest::qWaitForWindowActive(prompt));

    for (int i = 0; i < tries.size(); ++i) {
        // Only the final try can be accepted, and only in rows where lastAccepted is true.
        const bool accepted = lastAccepted && i == tries.size() - 1;
        if (!accepted)
            boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
        give(prompt, tries[i]);
        // Each refused try must have shown its warning before the next try is given.
        QVERIFY(boxes.verifyAllShown());
        // Every try becomes DB_PAS, the refused ones too.
        QCOMPARE(DB_PAS, tries[i].typed);
        // The result is 55 for an accepted try and stays 0 for a refused one.
        QCOMPARE(PAS_RESULT, accepted ? 55 : 0);
        if (accepted) {
            // The QPointer turns null only when the prompt is destroyed. QTRY_VERIFY keeps
            // processing events until then, so a deferred deletion still passes.
            QTRY_VERIFY(!prompt);
        } else {
            QVERIFY(prompt->isVisible());
            // A refused try leaves the typed text in the box for the next try.
            QCOMPARE(prompt->Text1->text(), tries[i].typed);
        }
    }
}

void TestPasswordPrompt::testCancelLeavesThePromptToStartUp() {
    AppDirFixture app(Database::Encrypted);
    APP_PATH = app.dir();
    DB_NAME = app.databasePath();
    MessageBoxScript boxes;
    boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
    auto* prompt = new DB_PASWARD;
    prompt->show();

    give(prompt, {QStringLiteral("wrong")});
    QTest::mouseClick(prompt->Command2, Qt::LeftButton);

    // Cancel sets 13 even after a refused try, and DB_PAS keeps the refused text.
    QCOMPARE(PAS_RESULT, 13);
    QCOMPARE(DB_PAS, QStringLiteral("wrong"));
    // Start-up's wait ends the program; the prompt does not close itself.
    QVERIFY(prompt->isVisible());
}

void TestPasswordPrompt::testClosingByOtherMeansCountsAsCancel() {
    AppDirFixture app(Database::Encrypted);
    APP_PATH = app.dir();
    DB_NAME = app.databasePath();
    auto* prompt = new DB_PASWARD;
    prompt->show();

    // Closing the window without either button must also give the cancel result 13.
    prompt->close();

    QCOMPARE(PAS_RESULT, 13);

    // Once a password is accepted, the prompt's own closing is no cancel.
    PAS_RESULT = 0;
    QPointer<DB_PASWARD> again = new DB_PASWARD;
    again->show();
    give(again, {app.password()});
    QCOMPARE(PAS_RESULT, 55);
    QTRY_VERIFY(!again);
    // The value is still 55 after the prompt is destroyed, so its own closing did not overwrite it
    // with 13.
    QCOMPARE(PAS_RESULT, 55);
}

void TestPasswordPrompt::testStartUpAsksWhenTheEntrySaysSo_data() {
    QTest::addColumn<Database>("database");
    QTest::addColumn<QVariant>("entry");
    QTest::addColumn<bool>("asks");

    const QVariant absent;
    for (Database database : {Database::Plain, Database::Encrypted}) {
        const char* kind = database == Database::Plain ? "plain" : "encrypted";
        // An encrypted file without the entry makes the probe write it, and the prompt asks.
        QTest::addRow("%s, entry absent", kind)
            << database << absent << (database == Database::Encrypted);
        // Any entry that is present, even "0" or empty, must make start-up ask for both kinds of
        // file.
        for (const char* value : {"1", "error", "0", ""})
            QTest::addRow("%s, entry \"%s\"", kind, value)
                << database << QVariant(QString::fromUtf8(value)) << true;
    }
}

void TestPasswordPrompt::testStartUpAsksWhenTheEntrySaysSo() {
    QFETCH(Database, database);
    QFETCH(QVariant, entry);
    QFETCH(bool, asks);
    AppDirFixture app(database, QStringLiteral("合言葉;'\""));
    if (entry.isValid())
        app.setPasswordFlag(entry.toString());
    MessageBoxScript boxes;
    if (asks) {
        // A refused try first: the main window waits for the right one.
        boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
    }
    // The scripted user answers a prompt first with a wrong password and then with the right one.
    // In rows that do not ask, sawPrompt stays false.
    PromptUser user({{QStringLiteral("違う")}, {app.password()}});

    // Start-up must go on running in every row, and DB_PAS must equal the file's password whether
    // or not the prompt appeared.
    QCOMPARE(Main(app.executablePath()), StartResult::Running);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(user.sawPrompt(), asks);
    QCOMPARE(DB_PAS, app.password());
    // Without a prompt PAS_RESULT stays 0; after the second, accepted try it is 55.
    QCOMPARE(PAS_RESULT, asks ? 55 : 0);
    const QWidgetList shown = visibleWindows();
    QCOMPARE(shown.size(), 1);
    // The main window must be the only visible window, so the prompt has closed.
    QVERIFY(qobject_cast<S_MAIN*>(shown.first()));
}

void TestPasswordPrompt::testCancelAfterRefusalsEndsStartUp() {
    AppDirFixture app(Database::Encrypted);
    // The entry "1" makes start-up ask for the password.
    app.setPasswordFlag(QStringLiteral("1"));
    MessageBoxScript boxes;
    boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
    boxes.expect(refusalText, QMessageBox::Warning, QStringLiteral("エラー"));
    // Two refused tries; the user then gives up (PromptUser cancels after its last try).
    PromptUser user({{QStringLiteral("one")}, {QStringLiteral("two"), Try::Enter}});

    // After two refused tries, cancelling must end start-up, leave the result at 13, and leave no
    // window visible.
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);

    QVERIFY(boxes.verifyAllShown());
    QVERIFY(user.sawPrompt());
    QCOMPARE(PAS_RESULT, 13);
    QVERIFY(visibleWindows().isEmpty());
}

QTEST_MAIN(TestPasswordPrompt)
#include "test_password_prompt.moc"
