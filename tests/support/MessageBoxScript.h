#pragma once

#include "ui/MessageBox.h"

#include <QStringList>
#include <deque>

// Answers the program's message boxes during a test, in place of the user. Each box must be
// the next one expected (same text, icon and title); any other box fails the running test.
// Whether every expected box came is checked by verifyAllShown(), or at the latest when the
// script goes out of scope. The previous answerer is restored then.
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    // Queues a box that must come next, and the button pressed in it.
    void expect(const QString& text, QMessageBox::Icon icon, const QString& title,
                QMessageBox::StandardButton answer = QMessageBox::Ok);

    // Fails the running test when an expected box did not come. Returns whether every box so
    // far was expected and every expected box came.
    bool verifyAllShown();

    // The texts of all boxes shown so far, expected or not.
    const QStringList& shownTexts() const { return shown_; }

private:
    struct Box {
        QString text;
        QMessageBox::Icon icon;
        QString title;
        QMessageBox::StandardButton answer;
    };

    QMessageBox::StandardButton answer(QMessageBox::Icon icon, const QString& title,
                                       const QString& text, QMessageBox::StandardButtons buttons);
    void fail(const QString& problem);

    std::deque<Box> expected_;
    QStringList shown_;
    bool failed_ = false;
    ui::MessageBoxHandler previous_;
};
