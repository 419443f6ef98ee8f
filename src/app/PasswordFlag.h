#pragma once

#include <QString>

namespace app {

// The per-user settings entry "DPAS_FLG" that records that the database carries a password,
// so that later starts ask for it.

// The entry's text, or "ERROR" while it is absent. Throws StartupFailure when the settings
// store cannot be read.
QString readPasswordFlag();

// Writes "1". Throws StartupFailure when the settings store cannot be written.
void writePasswordFlag();

} // namespace app
