// The password change window: its layout, the change between no password, a password and
// another, its refusals, its exclusive hold on the database file, and what the file holds
// after each change.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "PasswordPromptUser.h"
#include "StoreFixtures.h"
#include "Typing.h"

#include "app/Startup.h"
#include "common/Globals.h"
#include "common/ReportHandover.h"
#include "store/BookKey.h"
#include "store/DataConnection.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/ActivationTracker.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <optional>
#include <sqlite3.h>

using Database = AppDirFixture::Database;

namespace {

const QString changedText = QStringLiteral("パスワードが変更されました。");
const QString notChangedText = QStringLiteral("パスワードが変更できませんでした。");
const QString mismatchText = QStringLiteral("新しいパスワードが一致しません。");
const QString removeQuestion =
    QStringLiteral("新しいパスワードが空です。\r\nパスワードによる保護を解除しますか？");

// Records whose every text must vanish from the file once it is encrypted.
const QVector<fixtures::Record> diaryRecords{
    {QDate(1999, 11, 27), QStringLiteral("極秘会議"), QStringLiteral("営業部"),
     QStringLiteral("TOKYO-HQ"), QStringLiteral("合併の打ち合わせ\r\nmerger-talks")},
    {{}, QStringLiteral("健康診断"), {}, QStringLiteral("clinic-visit"), {}},
};

// Every record of the file in ID order, or nothing when the password does not open it.
QVector<QVariantList> storedRecords(const QString& path, const QString& password) {
    QVector<QVariantList> records;
    for (qint64 id : fixtures::storedIds(path, password))
        records.append(fixtures::storedRecord(path, password, id));
    return records;
}

using fixtures::integrityCheck;
using fixtures::opensWith;

// Whether a shared data connection of another window can open the file now.
bool anotherConnectionOpens() {
    store::DataConnection other;
    other.setConnect(store::DATA_CONNECT(DB_PAS));
    other.setDatabaseName(DB_NAME);
    other.setRecordSource(store::ENTRY_ALL_SQL());
    try {
        other.Refresh();
        return true;
    } catch (const store::StoreError&) {
        return false;
    }
}

// Whether another program could read the file now: a handle outside this process's
// bookkeeping stands for it.
bool anotherProgramReads(const QString& path) {
    sqlite3* other = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &other, SQLITE_OPEN_READONLY, nullptr);
    const int rc = sqlite3_exec(other, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    return rc != SQLITE_BUSY;
}

// Counts the F1 key presses that reach a window of the program, with the help topic of the
// window that receives them.
class HelpKeyWatcher : public QObject {
public:
    HelpKeyWatcher() { qApp->installEventFilter(this); }
    QList<int> topics;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
            watched == QApplication::focusWidget()) {
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                if (auto* window = qobject_cast<ui::ProgramWindow*>(widget->window()))
                    topics.append(window->HelpContextID);
            }
        }
        return false;
    }
};

// Answers every message box with OK and keeps what each said, for windows whose own way of
// reporting a file they cannot open is theirs to choose.
class BoxRecorder {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    BoxRecorder() {
        previous_ = ui::setMessageBoxHandler(
            [this](QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons, QMessageBox::StandardButton) {
                boxes.append({icon, title, text});
                return QMessageBox::Ok;
            });
    }
    ~BoxRecorder() { ui::setMessageBoxHandler(previous_); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QStringList texts() const {
        QStringList result;
        for (const Box& box : boxes)
            result.append(box.text);
        return result;
    }
    QList<Box> boxes;

private:
    ui::MessageBoxHandler previous_;
};

// The connections of the entry or the browse window, shown as the main window shows them.
QList<store::DataConnection*> showEntryOrBrowseWindow(const QString& which) {
    if (which == QStringLiteral("entry")) {
        S_WRITE* entry = ui::showWindowNormal<S_WRITE>();
        if (!QTest::qWaitForWindowActive(entry))
            qWarning("the entry window did not become active");
        return {entry->Data1, entry->Data2, entry->Data3, entry->Data4};
    }
    S_PRN* browse = ui::showWindowNormal<S_PRN>();
    if (!QTest::qWaitForWindowActive(browse))
        qWarning("the browse window did not become active");
    return {browse->Data1, browse->Data2, browse->Data3, browse->Data4};
}

void unloadEntryAndBrowseWindows() {
    ui::unloadWindow<S_WRITE>();
    ui::unloadWindow<S_PRN>();
    // As the event loop does once the handler that closed them has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A stand-in report program that writes the password it was handed into handed.txt beside it.
void installReportStandIn(const AppDirFixture& app) {
    const QString script =
        QStringLiteral("#!/bin/sh\nprintf '%s' \"$VAR\" > \"$(dirname \"$0\")/handed.txt\"\n")
            .replace(QStringLiteral("VAR"), common::REPORT_KEY_VARIABLE);
    QFile file(app.path(common::REPORT_PROGRAM_NAME));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Starts the program as the user does, working the password prompt with `tries` when it
// comes; the main window, or nullptr when the program did not start.
S_MAIN* startProgram(const AppDirFixture& app, const QList<Try>& tries, bool asked) {
    AppDirFixture::resetGlobals();
    PromptUser user(tries);
    if (Main(app.executablePath()) != StartResult::Running || user.sawPrompt() != asked)
        return nullptr;
    return ui::loadedWindow<S_MAIN>();
}

// The password change window as the main window's セキュリティ opens it.
DB_PASWARD_SET* openFrom(S_MAIN* main) {
    QTest::mouseClick(main->Command5, Qt::LeftButton);
    DB_PASWARD_SET* window = ui::loadedWindow<DB_PASWARD_SET>();
    if (window && !QTest::qWaitForWindowActive(window))
        qWarning("the password change window did not become active");
    return window;
}

void endProgram(S_MAIN* main) {
    QTest::mouseClick(main->Command3, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program's shared variables as start-up leaves them for this application directory.
void startedWith(const AppDirFixture& app) {
    APP_PATH = app.dir();
    DB_NAME = app.databasePath();
    DB_PAS = app.password();
}

DB_PASWARD_SET* openWindow() {
    // The main window's セキュリティ only shows the window.
    DB_PASWARD_SET* window = ui::showWindow<DB_PASWARD_SET>();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the password change window did not become active");
    return window;
}

void typeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    fixtures::typeText(box, text);
}

// Types the old password, the new one and the new one again (`confirmation`, the new one when
// not given) and runs the change, with the 変更 button or with Enter in each box in turn. An
// empty new password takes no second typing: Enter in its box runs the change.
void changeIn(DB_PASWARD_SET* window, const QString& oldPassword, const QString& newPassword,
              bool withEnter, const std::optional<QString>& confirmation = std::nullopt) {
    typeInto(window->MaskEdBox1[0], oldPassword);
    typeInto(window->MaskEdBox1[1], newPassword);
    typeInto(window->MaskEdBox1[2], confirmation.value_or(newPassword));
    if (!withEnter) {
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        return;
    }
    window->MaskEdBox1[0]->setFocus();
    QTest::keyClick(window->MaskEdBox1[0], Qt::Key_Return);
    QVERIFY(window->MaskEdBox1[1]->hasFocus());
    if (newPassword.isEmpty()) {
        QTest::keyClick(window->MaskEdBox1[1], Qt::Key_Enter, Qt::ShiftModifier);
        return;
    }
    QTest::keyClick(window->MaskEdBox1[1], Qt::Key_Return);
    QVERIFY(window->MaskEdBox1[2]->hasFocus());
    QTest::keyClick(window->MaskEdBox1[2], Qt::Key_Enter, Qt::ShiftModifier);
}

} // namespace

class TestPasswordChange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::ActivationTracker::install(); }
    void cleanup() { AppDirFixture::closeAllWindows(); }

    void testLayout();
    void testPlacedOnTopOfTheMainWindow();
    void testChange_data();
    void testChange();
    void testRefusedChangeLeavesEverythingAsItWas_data();
    void testRefusedChangeLeavesEverythingAsItWas();
    void testUnconfirmedNewPasswordChangesNothing_data();
    void testUnconfirmedNewPasswordChangesNothing();
    void testSecondChangeNeedsTheFirstOnesPassword();
    void testWindowHoldsTheFileForItselfAlone();
    void testWindowCannotHoldAFileInUse();
    void testEntryAndBrowseWindowsCannotOpenTheHeldFile_data();
    void testEntryAndBrowseWindowsCannotOpenTheHeldFile();
    void testNoChangeWhileTheEntryOrBrowseWindowIsLoaded_data();
    void testNoChangeWhileTheEntryOrBrowseWindowIsLoaded();
    void testUnwritableSettingsEntryChangesNothing();
    void testHelpButton();
    void testFileKeepsItsPermissions();
    void testPasswordAcrossRestarts();
};

void TestPasswordChange::testLayout() {
    AppDirFixture app;
    startedWith(app);
    DB_PASWARD_SET* window = openWindow();

    QCOMPARE(window->windowTitle(), QStringLiteral("パスワード設定"));
    QCOMPARE(window->HelpContextID, 17);
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // One row below the two boxes holds the new password typed again.
    QCOMPARE(window->centralWidget()->size(), ui::twipsSize(3468, 1668));
    // The border can be dragged: the window is not held at its first size.
    QVERIFY(window->minimumSize() != window->maximumSize());

    const QList<std::pair<QWidget*, QRect>> places{
        {window->Label1, ui::twipsRect(480, 120, 1332, 252)},
        {window->Label2, ui::twipsRect(120, 480, 252, 252)},
        {window->MaskEdBox1[0], ui::twipsRect(480, 480, 1812, 252)},
        {window->Label3, ui::twipsRect(120, 840, 252, 252)},
        {window->MaskEdBox1[1], ui::twipsRect(480, 840, 1812, 252)},
        {window->Command2, ui::twipsRect(2520, 120, 732, 252)},
        {window->Command1, ui::twipsRect(2520, 480, 732, 252)},
        {window->Command3, ui::twipsRect(2520, 840, 732, 252)},
        {window->Label4, ui::twipsRect(60, 1200, 420, 252)},
        {window->MaskEdBox1[2], ui::twipsRect(480, 1200, 1812, 252)},
    };
    for (const auto& [control, place] : places)
        QCOMPARE(control->geometry(), place);
    QCOMPARE(window->Label1->text(), QStringLiteral("パスワード入力"));
    QCOMPARE(window->Label2->text(), QStringLiteral("旧"));
    QCOMPARE(window->Label3->text(), QStringLiteral("新"));
    QCOMPARE(window->Label4->text(), QStringLiteral("確認"));
    QCOMPARE(window->Command2->text(), QStringLiteral("ヘルプ"));
    QCOMPARE(window->Command1->text(), QStringLiteral("変更"));
    QCOMPARE(window->Command3->text(), QStringLiteral("終了"));
    QCOMPARE(window->MaskEdBox1[0]->toolTip(), QStringLiteral("旧パスワード"));
    QCOMPARE(window->MaskEdBox1[1]->toolTip(), QStringLiteral("新パスワード"));
    QCOMPARE(window->MaskEdBox1[2]->toolTip(), QStringLiteral("新パスワード（確認）"));
    for (QLineEdit* box : window->MaskEdBox1) {
        QCOMPARE(box->font().pointSize(), 12);
        QVERIFY(box->text().isEmpty());
    }

    // The old-password box has the focus; Tab goes through the boxes, then ヘルプ, 変更, 終了.
    QVERIFY(window->MaskEdBox1[0]->hasFocus());
    const QList<QWidget*> tabOrder{window->MaskEdBox1[1], window->MaskEdBox1[2],
                                   window->Command2,      window->Command1,
                                   window->Command3,      window->MaskEdBox1[0]};
    for (QWidget* next : tabOrder) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // What is typed shows as one "*" a character, in every box.
    fixtures::typeText(window->MaskEdBox1[0], QStringLiteral("秘密;'\""));
    fixtures::typeText(window->MaskEdBox1[1], QStringLiteral("abc"));
    fixtures::typeText(window->MaskEdBox1[2], QStringLiteral("abcd"));
    QCOMPARE(window->MaskEdBox1[0]->displayText(), QStringLiteral("*****"));
    QCOMPARE(window->MaskEdBox1[1]->displayText(), QStringLiteral("***"));
    QCOMPARE(window->MaskEdBox1[2]->displayText(), QStringLiteral("****"));
}

void TestPasswordChange::testPlacedOnTopOfTheMainWindow() {
    AppDirFixture app;
    startedWith(app);
    S_MAIN* main = ui::showWindowNormal<S_MAIN>();
    main->move(300, 400);

    DB_PASWARD_SET* window = openWindow();

    QCOMPARE(window->frameGeometry().left(), main->frameGeometry().left());
    QCOMPARE(window->frameGeometry().bottom() + 1, main->frameGeometry().top());
    // Shown again, it keeps its place and what was typed.
    fixtures::typeText(window->MaskEdBox1[0], QStringLiteral("abc"));
    main->move(100, 500);
    QCOMPARE(ui::showWindow<DB_PASWARD_SET>(), window);
    QCOMPARE(window->frameGeometry().bottom() + 1, 400);
    QCOMPARE(window->MaskEdBox1[0]->text(), QStringLiteral("abc"));
}

void TestPasswordChange::testChange_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("withEnter");
    QTest::newRow("none to some") << QString() << QStringLiteral("秘密;pwd='x\"") << false;
    QTest::newRow("none to some with Enter") << QString() << QStringLiteral("abc") << true;
    QTest::newRow("some to other")
        << QStringLiteral("古い'pw") << QStringLiteral("新しい;pw") << false;
    QTest::newRow("some to other with Enter")
        << QStringLiteral("old") << QStringLiteral("new") << true;
    QTest::newRow("some to none") << QStringLiteral("秘密") << QString() << false;
    QTest::newRow("some to none with Enter") << QStringLiteral("秘密") << QString() << true;
    QTest::newRow("none to none") << QString() << QString() << false;
    QTest::newRow("some to the same") << QStringLiteral("same") << QStringLiteral("same") << true;
}

void TestPasswordChange::testChange() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, withEnter);
    AppDirFixture app(from.isEmpty() ? Database::Plain : Database::Encrypted, from);
    fixtures::insertRecords(app.databasePath(), from, diaryRecords);
    const QVector<QVariantList> before = storedRecords(app.databasePath(), from);
    startedWith(app);
    MessageBoxScript boxes;
    // Taking a password away is asked first; はい goes on.
    if (to.isEmpty() && !from.isEmpty())
        boxes.expect(removeQuestion, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::Yes);
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));
    HelpKeyWatcher help;
    DB_PASWARD_SET* window = openWindow();

    changeIn(window, from, to, withEnter);

    QVERIFY(boxes.verifyAllShown());
    // Help opens at this window's topic once the message has been closed.
    QTRY_COMPARE(help.topics, QList<int>{17});
    QCOMPARE(DB_PAS, to);
    QCOMPARE(app.passwordFlag(), QVariant(QStringLiteral("1")));
    // The boxes keep their text and the window stays open, holding the file.
    QCOMPARE(window->MaskEdBox1[0]->text(), from);
    QCOMPARE(window->MaskEdBox1[1]->text(), to);
    QCOMPARE(ui::loadedWindow<DB_PASWARD_SET>(), window);
    QVERIFY(!anotherConnectionOpens());

    QTest::mouseClick(window->Command3, Qt::LeftButton);
    QCOMPARE(ui::loadedWindow<DB_PASWARD_SET>(), nullptr);
    // Windows loaded from now on open the file with the new password.
    QVERIFY(anotherConnectionOpens());
    if (from != to)
        QVERIFY(!opensWith(app.databasePath(), from));
    QCOMPARE(storedRecords(app.databasePath(), to), before);
    QCOMPARE(integrityCheck(app.databasePath(), to), QStringLiteral("ok"));
    const QByteArray bytes = fileBytes(app.databasePath());
    QCOMPARE(bytes.startsWith("SQLite format 3"), to.isEmpty());
    if (!to.isEmpty()) {
        for (const fixtures::Record& record : diaryRecords) {
            for (const QString& text : {record.title, record.key1, record.key2, record.text}) {
                if (!text.isEmpty())
                    QVERIFY2(!bytes.contains(text.toUtf8()), qPrintable(text));
            }
        }
        QVERIFY(!bytes.contains("merger-talks"));
    }
    QCOMPARE(QDir(app.dir()).entryList(QDir::Files), QStringList{QStringLiteral("KDATA.mdb")});
}

void TestPasswordChange::testRefusedChangeLeavesEverythingAsItWas_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typedOld");
    QTest::newRow("wrong old password") << QStringLiteral("old") << QStringLiteral("Old");
    QTest::newRow("old password left empty") << QStringLiteral("old") << QString();
    QTest::newRow("a password typed for a file without one") << QString() << QStringLiteral("x");
}

void TestPasswordChange::testRefusedChangeLeavesEverythingAsItWas() {
    QFETCH(QString, password);
    QFETCH(QString, typedOld);
    AppDirFixture app(password.isEmpty() ? Database::Plain : Database::Encrypted, password);
    fixtures::insertRecords(app.databasePath(), password, diaryRecords);
    const QByteArray before = fileBytes(app.databasePath());
    startedWith(app);
    MessageBoxScript boxes;
    boxes.expect(notChangedText, QMessageBox::Warning, QStringLiteral("エラー"));
    HelpKeyWatcher help;
    DB_PASWARD_SET* window = openWindow();

    changeIn(window, typedOld, QStringLiteral("new"), false);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(DB_PAS, password);
    QVERIFY(!app.passwordFlag().isValid());
    QCOMPARE(window->MaskEdBox1[0]->text(), typedOld);
    QCOMPARE(window->MaskEdBox1[1]->text(), QStringLiteral("new"));
    QTest::mouseClick(window->Command3, Qt::LeftButton);
    QCOMPARE(fileBytes(app.databasePath()), before);
    QVERIFY(help.topics.isEmpty());
}

// The new password is masked: a slip in typing it would lock the book for good, so it is
// typed twice, and a second typing that differs changes nothing. An empty new password takes
// the protection away: that is asked once, and いいえ keeps it.
void TestPasswordChange::testUnconfirmedNewPasswordChangesNothing_data() {
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("withEnter");
    QTest::newRow("a slip") << QStringLiteral("secret") << QStringLiteral("secreT") << false;
    QTest::newRow("a slip, with Enter")
        << QStringLiteral("secret") << QStringLiteral("secre") << true;
    QTest::newRow("not typed again") << QStringLiteral("secret") << QString() << false;
    QTest::newRow("no password, answered いいえ") << QString() << QString() << false;
    QTest::newRow("no password, answered いいえ, with Enter") << QString() << QString() << true;
}

void TestPasswordChange::testUnconfirmedNewPasswordChangesNothing() {
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(bool, withEnter);
    AppDirFixture app(Database::Encrypted, QStringLiteral("old"));
    fixtures::insertRecords(app.databasePath(), QStringLiteral("old"), diaryRecords);
    const QByteArray before = fileBytes(app.databasePath());
    startedWith(app);
    MessageBoxScript boxes;
    if (newPassword.isEmpty())
        boxes.expect(removeQuestion, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::No);
    else
        boxes.expect(mismatchText, QMessageBox::Warning, QStringLiteral("エラー"));
    HelpKeyWatcher help;
    DB_PASWARD_SET* window = openWindow();

    changeIn(window, QStringLiteral("old"), newPassword, withEnter, confirmation);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(DB_PAS, QStringLiteral("old"));
    QVERIFY(!app.passwordFlag().isValid());
    if (!newPassword.isEmpty()) {
        // The second typing is ready to be typed over.
        QVERIFY(window->MaskEdBox1[2]->hasFocus());
        QCOMPARE(window->MaskEdBox1[2]->selectedText(), confirmation);
        QCOMPARE(window->MaskEdBox1[1]->text(), newPassword);
    }
    QTest::mouseClick(window->Command3, Qt::LeftButton);
    QCOMPARE(fileBytes(app.databasePath()), before);
    QVERIFY(opensWith(app.databasePath(), QStringLiteral("old")));
    QVERIFY(help.topics.isEmpty());
}

void TestPasswordChange::testSecondChangeNeedsTheFirstOnesPassword() {
    AppDirFixture app(Database::Plain);
    fixtures::insertRecords(app.databasePath(), {}, diaryRecords);
    const QVector<QVariantList> before = storedRecords(app.databasePath(), {});
    startedWith(app);
    MessageBoxScript boxes;
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));
    boxes.expect(notChangedText, QMessageBox::Warning, QStringLiteral("エラー"));
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));
    DB_PASWARD_SET* window = openWindow();

    changeIn(window, {}, QStringLiteral("一回目"), false);
    // The old password of the first change no longer opens the file.
    changeIn(window, {}, QStringLiteral("二回目"), false);
    QCOMPARE(DB_PAS, QStringLiteral("一回目"));
    changeIn(window, QStringLiteral("一回目"), QStringLiteral("二回目"), true);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(DB_PAS, QStringLiteral("二回目"));
    window->close();
    QCOMPARE(storedRecords(app.databasePath(), QStringLiteral("二回目")), before);
}

void TestPasswordChange::testWindowHoldsTheFileForItselfAlone() {
    AppDirFixture app(Database::Encrypted, QStringLiteral("pw"));
    startedWith(app);
    DB_PASWARD_SET* window = openWindow();

    QVERIFY(window->Data1->isOpen());
    QVERIFY(!anotherConnectionOpens());
    QVERIFY(!anotherProgramReads(app.databasePath()));

    // 終了 lets the file go at once.
    QTest::mouseClick(window->Command3, Qt::LeftButton);
    QVERIFY(anotherConnectionOpens());
    QVERIFY(anotherProgramReads(app.databasePath()));
}

void TestPasswordChange::testWindowCannotHoldAFileInUse() {
    AppDirFixture app(Database::Encrypted, QStringLiteral("pw"));
    const QByteArray before = fileBytes(app.databasePath());
    startedWith(app);
    MessageBoxScript boxes;
    boxes.expect(notChangedText, QMessageBox::Warning, QStringLiteral("エラー"));
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));

    {
        // Another window's connection has the file: the window opens all the same, and a
        // change fails while that connection has the file.
        store::DataConnection other;
        other.setConnect(store::DATA_CONNECT(DB_PAS));
        other.setDatabaseName(DB_NAME);
        other.setRecordSource(store::ENTRY_ALL_SQL());
        other.Refresh();
        DB_PASWARD_SET* window = openWindow();
        QVERIFY(window->isVisible());
        QVERIFY(!window->Data1->isOpen());
        changeIn(window, QStringLiteral("pw"), QStringLiteral("new"), false);
    }
    QCOMPARE(DB_PAS, QStringLiteral("pw"));
    QVERIFY(!app.passwordFlag().isValid());
    QCOMPARE(fileBytes(app.databasePath()), before);
    // Once it has gone, 変更 takes the file for this window and changes the password.
    DB_PASWARD_SET* window = ui::loadedWindow<DB_PASWARD_SET>();
    changeIn(window, QStringLiteral("pw"), QStringLiteral("new"), true);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(DB_PAS, QStringLiteral("new"));
    QCOMPARE(app.passwordFlag(), QVariant(QStringLiteral("1")));
    QVERIFY(window->Data1->isOpen());
    QVERIFY(!anotherConnectionOpens());
    ui::unloadWindow<DB_PASWARD_SET>();
    QVERIFY(opensWith(app.databasePath(), QStringLiteral("new")));
}

void TestPasswordChange::testEntryAndBrowseWindowsCannotOpenTheHeldFile_data() {
    QTest::addColumn<QString>("other");
    QTest::newRow("entry window") << QStringLiteral("entry");
    QTest::newRow("browse window") << QStringLiteral("browse");
}

void TestPasswordChange::testEntryAndBrowseWindowsCannotOpenTheHeldFile() {
    QFETCH(QString, other);
    AppDirFixture app(Database::Encrypted, QStringLiteral("pw"));
    fixtures::insertRecords(app.databasePath(), app.password(), diaryRecords);
    const QByteArray before = fileBytes(app.databasePath());
    startedWith(app);
    BoxRecorder boxes;
    DB_PASWARD_SET* window = openWindow();
    QVERIFY(window->Data1->isOpen());

    for (store::DataConnection* connection : showEntryOrBrowseWindow(other))
        QVERIFY(!connection->isOpen());

    // Each window tells the user in its own way; the entry window with its add and save
    // messages, as its activation finds no record.
    QVERIFY(!boxes.boxes.isEmpty());
    for (const BoxRecorder::Box& box : boxes.boxes)
        QCOMPARE(box.icon, QMessageBox::Warning);
    if (other == QStringLiteral("entry")) {
        const QString retry = QStringLiteral("前の「▼」入力が正常に出来なかったので\r\n"
                                             "もう一度やり直して下さい。\r\n");
        QCOMPARE(boxes.texts(),
                 (QStringList{QStringLiteral("正常に追加出来なかったので\r\n"
                                             "もう一度やり直して下さい。"),
                              retry + QStringLiteral("何かデータを入力するか取消すか一度終了し"
                                                     "て下さい。")}));
    }
    unloadEntryAndBrowseWindows();
    QVERIFY(window->Data1->isOpen());
    window->close();
    QCOMPARE(fileBytes(app.databasePath()), before);
}

void TestPasswordChange::testNoChangeWhileTheEntryOrBrowseWindowIsLoaded_data() {
    QTest::addColumn<QString>("other");
    QTest::newRow("entry window") << QStringLiteral("entry");
    QTest::newRow("browse window") << QStringLiteral("browse");
}

void TestPasswordChange::testNoChangeWhileTheEntryOrBrowseWindowIsLoaded() {
    QFETCH(QString, other);
    AppDirFixture app(Database::Encrypted, QStringLiteral("pw"));
    fixtures::insertRecords(app.databasePath(), app.password(), diaryRecords);
    const QVector<QVariantList> records = storedRecords(app.databasePath(), app.password());
    startedWith(app);
    BoxRecorder boxes;
    const QList<store::DataConnection*> connections = showEntryOrBrowseWindow(other);
    QVERIFY(connections.first()->isOpen());
    QVERIFY(boxes.boxes.isEmpty());

    DB_PASWARD_SET* window = openWindow();
    QVERIFY(!window->Data1->isOpen());
    changeIn(window, QStringLiteral("pw"), QStringLiteral("new"), false);
    QCOMPARE(boxes.texts(), QStringList{notChangedText});
    QCOMPARE(DB_PAS, QStringLiteral("pw"));
    QVERIFY(opensWith(app.databasePath(), QStringLiteral("pw")));

    // Once the other window has gone, the same window changes the password; the window
    // loaded after it receives the new one.
    unloadEntryAndBrowseWindows();
    changeIn(window, QStringLiteral("pw"), QStringLiteral("new"), false);
    QCOMPARE(boxes.texts(), (QStringList{notChangedText, changedText}));
    QCOMPARE(DB_PAS, QStringLiteral("new"));
    window->close();
    const QList<store::DataConnection*> later = showEntryOrBrowseWindow(other);
    for (store::DataConnection* connection : later)
        QVERIFY(connection->isOpen());
    QCOMPARE(later.first()->Connect(), store::DATA_CONNECT(QStringLiteral("new")));
    unloadEntryAndBrowseWindows();
    QCOMPARE(storedRecords(app.databasePath(), QStringLiteral("new")), records);
}

void TestPasswordChange::testUnwritableSettingsEntryChangesNothing() {
    AppDirFixture app(Database::Plain);
    fixtures::insertRecords(app.databasePath(), {}, diaryRecords);
    const QByteArray before = fileBytes(app.databasePath());
    // A folder where the settings file belongs: the entry cannot be written.
    QVERIFY(QDir().mkpath(app.settingsFile()));
    startedWith(app);
    MessageBoxScript boxes;
    boxes.expect(notChangedText, QMessageBox::Warning, QStringLiteral("エラー"));
    DB_PASWARD_SET* window = openWindow();

    changeIn(window, {}, QStringLiteral("secret"), false);

    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(DB_PAS, QString());
    window->close();
    // Later starts would not ask for a password, so the file must not carry one.
    QCOMPARE(fileBytes(app.databasePath()), before);
}

void TestPasswordChange::testHelpButton() {
    AppDirFixture app;
    startedWith(app);
    HelpKeyWatcher help;
    DB_PASWARD_SET* window = openWindow();

    QTest::mouseClick(window->Command2, Qt::LeftButton);

    QTRY_COMPARE(help.topics, QList<int>{17});
}

void TestPasswordChange::testFileKeepsItsPermissions() {
    AppDirFixture app(Database::Plain);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(app.databasePath(), ownerOnly));
    startedWith(app);
    MessageBoxScript boxes;
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));
    DB_PASWARD_SET* window = openWindow();

    changeIn(window, {}, QStringLiteral("secret"), false);

    QVERIFY(boxes.verifyAllShown());
    window->close();
    const QFile::Permissions forThisUser = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    QCOMPARE(QFile::permissions(app.databasePath()) & ~forThisUser, ownerOnly);
}

void TestPasswordChange::testPasswordAcrossRestarts() {
    AppDirFixture app(Database::Plain);
    fixtures::insertRecords(app.databasePath(), {}, diaryRecords);
    const QVector<QVariantList> records = storedRecords(app.databasePath(), {});
    installReportStandIn(app);
    const QString password = QStringLiteral("秘密の;'合言葉\"");
    const QString handed = app.path(QStringLiteral("handed.txt"));
    MessageBoxScript boxes;
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));
    boxes.expect(QStringLiteral("パスワードが違います。"), QMessageBox::Warning,
                 QStringLiteral("エラー"));
    boxes.expect(removeQuestion, QMessageBox::Question, QStringLiteral("選択表示"),
                 QMessageBox::Yes);
    boxes.expect(changedText, QMessageBox::Information, QStringLiteral("ミルテ手帳"));

    // Without a password the program starts without asking; the user gives the file one.
    S_MAIN* main = startProgram(app, {}, false);
    QVERIFY(main);
    DB_PASWARD_SET* window = openFrom(main);
    QVERIFY(window);
    changeIn(window, {}, password, false);
    QTest::mouseClick(window->Command3, Qt::LeftButton);
    // The report program receives the key of the new password, never the password.
    QTest::mouseClick(main->Command4, Qt::LeftButton);
    QTRY_COMPARE(fileBytes(handed), store::keys::handoverText(app.databasePath(), password));
    QCOMPARE(fileBytes(handed).size(), 96);
    endProgram(main);
    QVERIFY(!opensWith(app.databasePath(), {}));

    // The next start asks for it and refuses a mistyped one.
    main = startProgram(app, {{QStringLiteral("秘密の;'合言葉")}, {password}}, true);
    QVERIFY(main);
    QCOMPARE(DB_PAS, password);
    // The user removes the password again.
    window = openFrom(main);
    changeIn(window, password, {}, true);
    QTest::mouseClick(window->Command3, Qt::LeftButton);
    QFile::remove(handed);
    QTest::mouseClick(main->Command4, Qt::LeftButton);
    QTRY_VERIFY(QFileInfo::exists(handed));
    QCOMPARE(fileBytes(handed), QByteArray());
    endProgram(main);

    // Every later start still asks, and the empty box is accepted.
    main = startProgram(app, {{QString()}}, true);
    QVERIFY(main);
    QCOMPARE(DB_PAS, QString());
    endProgram(main);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(storedRecords(app.databasePath(), {}), records);
}

QTEST_MAIN(TestPasswordChange)
#include "test_password_change.moc"
