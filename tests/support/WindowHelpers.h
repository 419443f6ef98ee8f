#pragma once

// Helpers the window tests share: another window to switch to, bringing a window forward,
// answering modal dialogs, and watching where F1 goes.
#include "ui/ProgramWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Another window of the program, to leave a window for and come back from.
class OtherWindow : public ui::ProgramWindow {};

// Brings a window of the program forward as the user does by clicking into it.
inline bool activate(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Handles the next modal window of type W (of that object name, when one is given) as soon as
// it opens, from inside its event loop.
template <typename W>
void whenModalOpens(std::function<void(W*)> handle, const QString& name = {}) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, handle, name] {
        auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
        if (window && (name.isEmpty() || window->objectName() == name)) {
            timer->stop();
            timer->deleteLater();
            handle(window);
        }
    });
    timer->start();
}

// Types `path` into a file dialog's name field and presses Enter.
inline void chooseFile(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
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
