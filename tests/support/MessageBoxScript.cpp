/*
 * Replaces the program's message-box handler with one that matches each shown box against a queue
 * of expected boxes and returns the scripted button. A box that was not expected, or that differs
 * in text, icon or title, fails the running test and gets the least harmful button it offers.
 * Every shown text is recorded, and leftover expectations are reported when checked or at
 * destruction.
 */
#include "MessageBoxScript.h"

#include <QTest>

namespace {

QString describe(QMessageBox::Icon icon, const QString& title, const QString& text) {
    // Escapes CR and LF so that a multi-line text stays on one line of the failure report, each
    // break shown as the characters backslash r backslash n.
    QString escaped = text;
    escaped.replace(QStringLiteral("\r"), QStringLiteral("\\r"))
        .replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    return QStringLiteral("[icon %1, title \"%2\"] \"%3\"").arg(int(icon)).arg(title, escaped);
}

// The least harmful answer to a box nobody expected.
QMessageBox::StandardButton escapeAnswer(QMessageBox::StandardButtons buttons) {
    // Tries Cancel, then No, then Ok: Yes with No gives No, Ok alone gives Ok, and Yes alone gives
    // NoButton.
    for (QMessageBox::StandardButton b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

} // namespace

MessageBoxScript::MessageBoxScript() {
    previous_ = ui::setMessageBoxHandler(
        [this](QMessageBox::Icon icon, const QString& title, const QString& text,
               QMessageBox::StandardButtons buttons,
               QMessageBox::StandardButton) { return answer(icon, title, text, buttons); });
}

MessageBoxScript::~MessageBoxScript() {
    verifyAllShown();
    ui::setMessageBoxHandler(std::move(previous_));
}

void MessageBoxScript::expect(const QString& text, QMessageBox::Icon icon, const QString& title,
                              QMessageBox::StandardButton answer) {
    expected_.push_back({text, icon, title, answer});
}

bool MessageBoxScript::verifyAllShown() {
    // Empties the queue while reporting, so the destructor's later call does not report the same
    // boxes again.
    while (!expected_.empty()) {
        const Box box = expected_.front();
        expected_.pop_front();
        fail(QStringLiteral("expected message box never came: ") +
             describe(box.icon, box.title, box.text));
    }
    return !failed_;
}

QMessageBox::StandardButton MessageBoxScript::answer(QMessageBox::Icon icon, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons) {
    // Recorded before any check, so shownTexts also lists unexpected and mismatched boxes.
    shown_.append(text);
    if (expected_.empty()) {
        fail(QStringLiteral("unexpected message box: ") + describe(icon, title, text));
        return escapeAnswer(buttons);
    }
    const Box box = expected_.front();
    // The expectation is consumed even when it does not match, so the next box is compared against
    // the one after it.
    expected_.pop_front();
    if (box.text != text || box.icon != icon || box.title != title) {
        fail(QStringLiteral("message box differs: expected ") +
             describe(box.icon, box.title, box.text) + QStringLiteral(", shown ") +
             describe(icon, title, text));
        return escapeAnswer(buttons);
    }
    return box.answer;
}

void MessageBoxScript::fail(const QString& problem) {
    failed_ = true;
    // Converted to UTF-8 so that Japanese box texts come through intact in the failure message.
    QTest::qFail(problem.toUtf8().constData(), __FILE__, __LINE__);
}
