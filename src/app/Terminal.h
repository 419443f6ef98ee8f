#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace app {

// The program's commands without windows talk to the user on the terminal.

// Writes `text` and a line end to standard error; CR LF line breaks become LF.
void say(const QString& text);

// Asks for a password on the terminal without echo, or reads it from standard input when that
// is no terminal; never from the command line, which every user of the machine can read.
// `accepts` judges each typed password; a refused one is answered with `refusedText`. A
// terminal user gets three tries, piped input one. The accepted password, or nothing.
std::optional<QString> askPassword(const std::function<bool(const QString&)>& accepts,
                                   const QString& refusedText);

} // namespace app
