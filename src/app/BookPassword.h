#pragma once

#include <QString>
#include <optional>

namespace app {

// The password of the schedule book at `book` for a command on the terminal: empty for a book
// without one, otherwise asked for (Terminal). Nothing, with `notGivenText` said, when none
// was given or none was right. Throws StoreError when the book cannot be opened at all.
std::optional<QString> bookPassword(const QString& book, const QString& notGivenText);

} // namespace app
