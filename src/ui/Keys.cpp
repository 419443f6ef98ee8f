/*
 * Posts a synthetic F1 press and release to a chosen widget so the program's F1 handling runs as
 * for a real key.
 */
#include "ui/Keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

namespace {

void postF1(QWidget* target) {
    // Posting queues the events, so both functions return before the key is handled.
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
}

} // namespace

void sendF1() {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (target)
        postF1(target);
}

void sendF1To(QWidget* window) {
    QWidget* focus = window->focusWidget();
    postF1(focus ? focus : window);
}

} // namespace ui
