#pragma once

// Helpers the window tests share: another window to switch to, bringing a window forward, and
// watching where F1 goes.
#include "ui/ProgramWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QTest>
#include <QWidget>

// Another window of the program, to leave a window for and come back from.
class OtherWindow : public ui::ProgramWindow {};

// Brings a window of the program forward as the user does by clicking into it.
inline bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Watches the F1 presses that reach the program while it lives: every object they reach, and
// the window of the last widget they reached.
class F1Catcher : public QObject {
public:
    F1Catcher() { qApp->installEventFilter(this); }
    ~F1Catcher() override { qApp->removeEventFilter(this); }
    F1Catcher(const F1Catcher&) = delete;
    F1Catcher& operator=(const F1Catcher&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        receivers.append(watched);
        if (auto* widget = qobject_cast<QWidget*>(watched))
            window = widget->window();
        return false;
    }

    QList<QObject*> receivers;
    QWidget* window = nullptr;
};
