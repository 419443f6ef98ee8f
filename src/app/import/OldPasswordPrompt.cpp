/*
 * Shows a fixed-size, application-modal window with a label, a masked line edit and two buttons,
 * and turns the user's answer into outcome_. ask() resets that state, shows the window and spins
 * the event loop until Enter, ＯＫ, キャンセル or closing the window moves outcome_ off Waiting. It then
 * hides the window and hands back the typed text, or nothing.
 */
#include "app/import/OldPasswordPrompt.h"

#include "ui/CentreOnScreen.h"
#include "ui/Twips.h"
#include "windows/password/AsteriskMask.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace app::import {

OldPasswordPrompt::OldPasswordPrompt(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("パスワード入力"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(ui::twipsSize(4200, 1092));

    Label1 = new QLabel(QStringLiteral("以前のスケジュール帳のパスワード"), this);
    Label1->setGeometry(ui::twipsRect(120, 120, 3960, 252));
    Label1->setAlignment(Qt::AlignCenter);

    Text1 = new QLineEdit(this);
    Text1->setGeometry(ui::twipsRect(120, 360, 3960, 264));
    maskWithAsterisks(Text1);
    connect(Text1, &QLineEdit::returnPressed, this, [this] { outcome_ = Outcome::Given; });

    Command1 = new QPushButton(QStringLiteral("ＯＫ"), this);
    Command1->setGeometry(ui::twipsRect(960, 720, 1092, 252));
    connect(Command1, &QPushButton::clicked, this, [this] { outcome_ = Outcome::Given; });

    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setGeometry(ui::twipsRect(2148, 720, 1092, 252));
    connect(Command2, &QPushButton::clicked, this, [this] { outcome_ = Outcome::Cancelled; });

    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    Text1->setFocus();
}

std::optional<QString> OldPasswordPrompt::ask() {
    // Reset on each call, so a second ask() waits again and never offers the previous password.
    outcome_ = Outcome::Waiting;
    Text1->clear();
    show();
    ui::centreOnScreen(this);
    activateWindow();
    Text1->setFocus();
    // Blocks until an event arrives; only the button and Enter slots and closeEvent end the wait.
    while (outcome_ == Outcome::Waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    hide();
    if (outcome_ == Outcome::Cancelled)
        return std::nullopt;
    // An empty line comes back as an empty text, not as a cancellation.
    return Text1->text();
}

void OldPasswordPrompt::closeEvent(QCloseEvent* event) {
    // Closed without an answer, the prompt counts as cancelled.
    if (outcome_ == Outcome::Waiting)
        outcome_ = Outcome::Cancelled;
    QWidget::closeEvent(event);
}

} // namespace app::import
