#include "windows/password/DB_PASWARD.h"

#include "common/FailureLog.h"
#include "common/Globals.h"
#include "store/Database.h"
#include "store/QueryCatalogue.h"
#include "store/StoreError.h"
#include "ui/CaptionFit.h"
#include "ui/CentreOnScreen.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "windows/password/AsteriskMask.h"
#include "windows/password/RestoreOffer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

DB_PASWARD::DB_PASWARD(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("パスワード入力"));
    setFixedSize(ui::twipsSize(2532, 1092));

    Label1 = new QLabel(QStringLiteral("パスワード入力"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(ui::twipsRect(600, 120, 1332, 252));
    Label1->setAlignment(Qt::AlignCenter);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(ui::twipsRect(120, 360, 2292, 264));
    maskWithAsterisks(Text1);
    Text1->installEventFilter(this);

    Command1 = new QPushButton(QStringLiteral("ＯＫ"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(ui::twipsRect(120, 720, 1092, 252));
    connect(Command1, &QPushButton::clicked, this, &DB_PASWARD::tryPassword);

    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(ui::twipsRect(1320, 720, 1092, 252));
    connect(Command2, &QPushButton::clicked, this, &DB_PASWARD::cancel);

    // Neither button is a default: Enter acts only in the password box.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Command2);
    ui::fitCaptions(this);
    // Widened for its title, the prompt keeps its controls in the middle.
    const int wider = ui::fitTitle(this);
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Text1),
                             static_cast<QWidget*>(Command1), static_cast<QWidget*>(Command2)})
        control->move(control->x() + wider / 2, control->y());
    Text1->setFocus();
}

void DB_PASWARD::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the screen, frame included.
    if (!event->spontaneous())
        ui::centreOnScreen(this);
}

bool DB_PASWARD::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the password box acts as ＯＫ, whatever modifier is held with it.
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            tryPassword();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DB_PASWARD::closeEvent(QCloseEvent* event) {
    // The prompt has no close button; closed any other way without a password, it counts as
    // cancelled so that start-up does not wait for ever.
    if (PAS_RESULT != 55)
        PAS_RESULT = 13;
    QWidget::closeEvent(event);
}

void DB_PASWARD::tryPassword() {
    DB_PAS = Text1->text();
    try {
        store::OpenDatabase(DB_NAME, store::OPEN_CONNECT(DB_PAS));
    } catch (const std::exception& e) {
        qCInfo(failureLog) << "password refused:" << common::reasonOf(e);
        if (!explainRefusal(e)) {
            PAS_RESULT = 0;
            return;
        }
    }
    PAS_RESULT = 55;
    close();
}

bool DB_PASWARD::explainRefusal(const std::exception& failure) {
    if (store::isFileInUse(failure)) {
        restore_offer::tellFileInUse();
        return false;
    }
    // A file that the password of its newest backup does not open is damaged, not protected
    // by another password.
    switch (restore_offer::offerNewestCopy(restore_offer::Finding::Damaged, DB_PAS)) {
    case restore_offer::Outcome::Restored:
        return true;
    case restore_offer::Outcome::Declined:
        return false;
    case restore_offer::Outcome::NoCopy:
        break;
    }
    ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE, QStringLiteral("パスワードが違います。"));
    return false;
}

void DB_PASWARD::cancel() {
    PAS_RESULT = 13;
}
