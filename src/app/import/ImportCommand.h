#pragma once

#include <QString>

namespace app::import {

// `mirte --import-old FILE`: converts the old schedule book FILE into KDATA.mdb in the
// program's data folder (beside `executablePath` when the program may write there, otherwise
// the user's own data folder), refusing when one exists there.
// The password, when the file has one, is read from the terminal without echo, or from
// standard input when that is no terminal. Messages go to the terminal. Returns the exit code.
int runImportCommand(const QString& executablePath, const QString& oldBookPath);

} // namespace app::import
