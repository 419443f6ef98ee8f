/*
 * Routes every message box through one function that fills an empty title with the application
 * title and then either calls a replaceable handler or shows a real modal QMessageBox. The handler
 * is kept in a function-local static and swapped with std::exchange, which returns the previous
 * one.
 */
#include "ui/MessageBox.h"

#include "common/LineBreaks.h"

#include <QApplication>
#include <utility>

namespace ui {

namespace {

MessageBoxHandler& installedHandler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    // Parented to the active window, or to none when no window is active.
    QMessageBox box(icon, title, common::withLineFeeds(text), buttons,
                    QApplication::activeWindow());
    // Plain text keeps angle brackets or ampersands in messages from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(QApplication::windowIcon());
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QMessageBox::StandardButton messageBox(QMessageBox::Icon icon, const QString& title,
                                       const QString& text, QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
    const QString shownTitle = title.isEmpty() ? APP_TITLE : title;
    if (const MessageBoxHandler& handler = installedHandler())
        return handler(icon, shownTitle, text, buttons, defaultButton);
    return showBox(icon, shownTitle, text, buttons, defaultButton);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(installedHandler(), std::move(handler));
}

} // namespace ui
