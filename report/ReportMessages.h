#pragma once

#include <QString>

class QWidget;

namespace store {
class StoreError;
}

namespace report {

// The report program's messages. It is a program of its own, so it shows its boxes itself.

// What kept the schedule book at `databasePath` from being read, in whole sentences: the file
// is in use by the password change, the password is wrong, the file is no schedule book, the
// file is missing, or, for anything else, that it could not be read. Lines break only between
// phrases.
QString cannotReadText(const QString& databasePath, const store::StoreError& error);

// Shows a warning box over `parent` (or alone) and waits until it is closed.
void warn(QWidget* parent, const QString& text);

} // namespace report
