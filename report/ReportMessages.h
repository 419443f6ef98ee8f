#pragma once

#include <QString>

class QWidget;

namespace report {

// The report program's messages. It is a program of its own, so it shows its boxes itself.

// "The database cannot be read", with the file and the reason.
QString cannotReadText(const QString& databasePath, const QString& reason);

// Shows a warning box over `parent` (or alone) and waits until it is closed.
void warn(QWidget* parent, const QString& text);

} // namespace report
