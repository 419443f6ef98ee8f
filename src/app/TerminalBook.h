#pragma once

#include <QString>
#include <optional>

namespace app {

// The schedule book a command on the terminal works on: KDATA.mdb in the program's data
// folder (beside `executablePath` when the program may write there, otherwise the user's own
// data folder). Nothing, with the reason said, when there is no data folder or the book is
// still in the old program's format; `action` names what the user is to do after converting
// it ("書き出して").
std::optional<QString> terminalBook(const QString& executablePath, const QString& action);

// The password of the schedule book at `book` for a command on the terminal: empty for a book
// without one, otherwise asked for (Terminal). Nothing, with `notGivenText` said, when none
// was given or none was right. Throws StoreError when the book cannot be opened at all.
std::optional<QString> bookPassword(const QString& book, const QString& notGivenText);

} // namespace app
