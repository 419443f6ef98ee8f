#pragma once

#include "BookReadFailure.h"

#include <QString>

namespace store {
class StoreError;
}

namespace report {

// The report program's messages. Its boxes go through the program's one message-box seam
// (ui::messageBox), so that tests answer them as they answer the main program's.
// Why a book could not be read is told in BookReadFailure.h, which the command line shares.

// The title of the report program's boxes.
inline const QString REPORT_TITLE = QStringLiteral("ミルテ手帳 印刷");

// Shows a warning box and waits until it is closed.
void warn(const QString& text);
// Shows an information box and waits until it is closed.
void inform(const QString& text);

// Tells the user that the book at `databasePath` could not be read, and leaves the store's
// reason in the failure log: it names a file and what the engine said, never a password or
// the text of an entry.
void warnCannotRead(const QString& databasePath, const store::StoreError& error);

} // namespace report
