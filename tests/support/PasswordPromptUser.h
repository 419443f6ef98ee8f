#pragma once

// Works the start-up password prompt as the user does, for the tests of the prompt and of the
// password change across restarts.
#include "Typing.h"

#include "windows/password/DB_PASWARD.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// One try at the prompt: what is typed, and how OK is given.
struct Try {
    QString typed;
    enum How { Click, Enter, ShiftEnter, CtrlEnter, AltEnter, KeypadEnter } how = Click;
};

inline void give(DB_PASWARD* prompt, const Try& attempt) {
    prompt->Text1->selectAll();
    QTest::keyClick(prompt->Text1, Qt::Key_Backspace);
    fixtures::typeText(prompt->Text1, attempt.typed);
    switch (attempt.how) {
    case Try::Click:
        QTest::mouseClick(prompt->Command1, Qt::LeftButton);
        break;
    case Try::Enter:
        QTest::keyClick(prompt->Text1, Qt::Key_Return);
        break;
    case Try::ShiftEnter:
        QTest::keyClick(prompt->Text1, Qt::Key_Return, Qt::ShiftModifier);
        break;
    case Try::CtrlEnter:
        QTest::keyClick(prompt->Text1, Qt::Key_Return, Qt::ControlModifier);
        break;
    case Try::AltEnter:
        QTest::keyClick(prompt->Text1, Qt::Key_Return, Qt::AltModifier);
        break;
    case Try::KeypadEnter:
        QTest::keyClick(prompt->Text1, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }
}

inline DB_PASWARD* shownPrompt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* prompt = qobject_cast<DB_PASWARD*>(w); prompt && prompt->isVisible())
            return prompt;
    return nullptr;
}

// Works the prompt as the user does once start-up shows it: gives the tries in turn, then
// cancels unless one was accepted.
class PromptUser {
public:
    explicit PromptUser(QList<Try> tries) : tries_(std::move(tries)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { work(); });
        timer_.start();
    }
    bool sawPrompt() const { return sawPrompt_; }

private:
    void work() {
        QPointer<DB_PASWARD> prompt = shownPrompt();
        if (!prompt)
            return;
        timer_.stop();
        sawPrompt_ = true;
        for (const Try& attempt : tries_) {
            if (!prompt || !prompt->isVisible())
                return;
            give(prompt, attempt);
        }
        if (prompt && prompt->isVisible())
            QTest::mouseClick(prompt->Command2, Qt::LeftButton);
    }

    QList<Try> tries_;
    QTimer timer_;
    bool sawPrompt_ = false;
};
