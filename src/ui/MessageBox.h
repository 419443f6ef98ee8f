#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace ui {

// The application title: the main window's caption and the title of every box that names none.
inline const QString APP_TITLE = QStringLiteral("ミルテ手帳");
// The titles the program's messages name.
inline const QString ERROR_TITLE = QStringLiteral("エラー");
inline const QString CHOICE_TITLE = QStringLiteral("選択表示");

// Shows a modal message box and returns the button the user pressed. Every message of the
// program goes through here. An empty title shows the application title. Line breaks may be
// CR LF or CR alone.
QMessageBox::StandardButton
messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// What answers the boxes: receives icon, title (never empty), text, buttons and default
// button and returns the button pressed.
using MessageBoxHandler = std::function<QMessageBox::StandardButton(
    QMessageBox::Icon, const QString& title, const QString& text, QMessageBox::StandardButtons,
    QMessageBox::StandardButton)>;

// Replaces what answers the boxes (an empty handler restores the real boxes) and returns the
// previous handler.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace ui
