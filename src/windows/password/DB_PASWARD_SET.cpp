#include "windows/password/DB_PASWARD_SET.h"

#include "common/FailureLog.h"
#include "common/Globals.h"
#include "common/PasswordFlag.h"
#include "store/DataConnection.h"
#include "store/FileCommit.h"
#include "store/Files.h"
#include "store/PasswordChange.h"
#include "store/StoreError.h"
#include "ui/Controls.h"
#include "ui/Failure.h"
#include "ui/JapaneseFonts.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRegistry.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/AsteriskMask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString changedText = QStringLiteral("パスワードが変更されました。");
const QString notChangedText = QStringLiteral("パスワードが変更できませんでした。");
const QString CRLF = QStringLiteral("\r\n");
const QString mismatchText = QStringLiteral("新しいパスワードが一致しません。");
const QString removeQuestion = QStringLiteral("新しいパスワードが空です。") + CRLF +
                               QStringLiteral("パスワードによる保護を解除しますか？");

QLineEdit* passwordBox(const QString& toolTip, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setToolTip(toolTip);
    QFont font;
    font.setFamilies(ui::fixedGothicFamilies());
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(12);
    box->setFont(font);
    // A password is never shown in the clear, here no more than in the start-up prompt.
    maskWithAsterisks(box);
    return box;
}

bool fileOpensWith(const QString& path, const QString& password) {
    return ui::stopSilently([&] { store::Database::open(path, password); });
}

// Gives the open database, its backup copies and the files kept aside beside it the new
// password, as one change. Returns the files that could not take it. A failure counts only
// when the book did not change: the change may fail after the files were replaced, when this
// window's hold on the book could not be taken up again, and the book then opens with the new
// password. Before that point the window still holds the file for itself alone, so nothing
// else can open it.
QStringList changePassword(store::DataConnection& connection, const QString& oldPassword,
                           const QString& newPassword) {
    try {
        return store::changePasswordOfBookAndCopies(
            connection.Database(), oldPassword, newPassword,
            store::filesKeptBeside(DB_NAME, BACKUP_PATH),
            store::commitMarkerIn(QFileInfo(DB_NAME).absolutePath()));
    } catch (const std::exception& e) {
        qCInfo(failureLog) << "password change failed:" << common::reasonOf(e);
        if (!fileOpensWith(DB_NAME, newPassword))
            throw;
        return {};
    }
}

// Records that the book has a password. The book itself says so too: a start that finds it
// not opening without a password records it, so a failure here loses nothing.
void recordPasswordFlag() {
    try {
        common::writePasswordFlag();
    } catch (const std::exception& e) {
        qCWarning(failureLog) << "password flag not written:" << common::reasonOf(e);
    }
}

// Tells which files kept the entries without the new password and deletes them when the user
// says so.
void offerToDelete(const QStringList& files) {
    QStringList names;
    for (const QString& file : files)
        names.append(QDir(QFileInfo(DB_NAME).absolutePath()).relativeFilePath(file));
    const QString text = QStringLiteral("次のファイルは新しいパスワードにできませんでした。") +
                         CRLF + names.join(CRLF) + CRLF + QStringLiteral("削除しますか。");
    if (ui::messageBox(QMessageBox::Question, ui::APP_TITLE, text,
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    for (const QString& file : files)
        if (store::files::isRegularFile(file))
            QFile::remove(file);
}

} // namespace

DB_PASWARD_SET::DB_PASWARD_SET() {
    setWindowTitle(QStringLiteral("パスワード設定"));
    // Minimize and close, no maximize; the border can be dragged.
    ui::setTitleButtons(this, ui::TitleButtons::MinimizeAndClose);
    HelpContextID = 17;
    // One row more than the two boxes of old and new: the new password typed again, as it is
    // masked and a slip would lock the book.
    setClientSizeTwips(3468, 1668, Border::Sizable);

    QWidget* c = client();
    Label1 =
        ui::place(new QLabel(QStringLiteral("パスワード入力"), c), "Label1", 480, 120, 1332, 252);
    Label2 = ui::place(new QLabel(QStringLiteral("旧"), c), "Label2", 120, 480, 252, 252);
    MaskEdBox1[0] = ui::place(passwordBox(QStringLiteral("旧パスワード"), c), "MaskEdBox1", 480,
                              480, 1812, 252);
    Label3 = ui::place(new QLabel(QStringLiteral("新"), c), "Label3", 120, 840, 252, 252);
    MaskEdBox1[1] = ui::place(passwordBox(QStringLiteral("新パスワード"), c), "MaskEdBox1", 480,
                              840, 1812, 252);
    Label4 = ui::place(new QLabel(QStringLiteral("確認"), c), "Label4", 60, 1200, 420, 252);
    MaskEdBox1[2] = ui::place(passwordBox(QStringLiteral("新パスワード（確認）"), c), "MaskEdBox1",
                              480, 1200, 1812, 252);
    Command2 =
        ui::place(new QPushButton(QStringLiteral("ヘルプ"), c), "Command2", 2520, 120, 732, 252);
    Command1 =
        ui::place(new QPushButton(QStringLiteral("変更"), c), "Command1", 2520, 480, 732, 252);
    Command3 =
        ui::place(new QPushButton(QStringLiteral("終了"), c), "Command3", 2520, 840, 732, 252);
    Data1 = new store::DataConnection(this);
    Data1->setExclusive(true);
    Data1->setReadOnly(false);

    for (QLineEdit* box : MaskEdBox1)
        box->installEventFilter(this);
    setTabOrder(MaskEdBox1[0], MaskEdBox1[1]);
    setTabOrder(MaskEdBox1[1], MaskEdBox1[2]);
    setTabOrder(MaskEdBox1[2], Command2);
    setTabOrder(Command2, Command1);
    setTabOrder(Command1, Command3);
    MaskEdBox1[0]->setFocus();

    connect(Command2, &QPushButton::clicked, this, [] { ui::sendF1(); });
    connect(Command1, &QPushButton::clicked, this, &DB_PASWARD_SET::change);
    connect(Command3, &QPushButton::clicked, this, &DB_PASWARD_SET::close);

    // Load.
    Data1->setConnect(store::DATA_CONNECT(DB_PAS));
    Data1->setDatabaseName(DB_NAME);
    for (QLineEdit* box : MaskEdBox1) {
        box->setInputMask(QString());
        box->clear();
    }
    ui::placeAboveMainWindow(this, ui::loadedWindow<S_MAIN>());

    // The automatic opening after load: the file for this window alone, no record query. When
    // another window or program has the file, the window opens all the same and every change
    // fails.
    ui::stopSilently([this] { Data1->openAutomatically(); });
}

bool DB_PASWARD_SET::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (int index = 0; index < int(MaskEdBox1.size()); ++index) {
            if (watched == MaskEdBox1[index] &&
                MaskEdBox1_KeyDown(index, *static_cast<QKeyEvent*>(event)))
                return true;
        }
    }
    return ProgramWindow::eventFilter(watched, event);
}

bool DB_PASWARD_SET::MaskEdBox1_KeyDown(int index, const QKeyEvent& key) {
    // Enter, whatever modifier is held with it; other keys are left to the box.
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // Enter goes on to the next box; an empty new password needs no second typing.
    const bool last = index == 2 || (index == 1 && MaskEdBox1[1]->text().isEmpty());
    if (last)
        change();
    else
        MaskEdBox1[index + 1]->setFocus();
    return true;
}

bool DB_PASWARD_SET::newPasswordConfirmed() {
    const QString newPassword = MaskEdBox1[1]->text();
    if (MaskEdBox1[2]->text() != newPassword) {
        ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE, mismatchText);
        MaskEdBox1[2]->setFocus();
        MaskEdBox1[2]->selectAll();
        return false;
    }
    if (!newPassword.isEmpty() || DB_PAS.isEmpty())
        return true;
    return ui::messageBox(QMessageBox::Question, ui::CHOICE_TITLE, removeQuestion,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void DB_PASWARD_SET::change() {
    if (!newPasswordConfirmed())
        return;
    const QString oldPassword = MaskEdBox1[0]->text();
    const QString newPassword = MaskEdBox1[1]->text();
    QStringList leftAsTheyWere;
    const bool changed = ui::stopWithMessage(
        [&] {
            // The file may have been in use when this window loaded; it may be free now.
            Data1->openAutomatically();
            // A change refused at once leaves everything as it was, the settings entry too.
            if (Data1->Database().password() != oldPassword)
                throw store::StoreError(QStringLiteral("古いパスワードが違います"));
            // Later starts ask for the password only when the settings entry can be written
            // once the change is made: without it, the change is not made at all.
            if (!common::passwordFlagWritable())
                throw store::StoreError(QStringLiteral("設定を書き込めません"));
            leftAsTheyWere = changePassword(*Data1, oldPassword, newPassword);
            DB_PAS = newPassword;
            // Recorded once the change is made, so that later starts ask for the password.
            recordPasswordFlag();
        },
        [] { ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE, notChangedText); });
    if (!changed)
        return;
    ui::messageBox(QMessageBox::Information, ui::APP_TITLE, changedText);
    if (!leftAsTheyWere.isEmpty())
        offerToDelete(leftAsTheyWere);
    // Once the box has gone, no window may have the focus yet: the key goes to this window.
    ui::sendF1To(this);
}
