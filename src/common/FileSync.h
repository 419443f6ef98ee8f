#pragma once

#include <QString>

namespace common {

// Waits until the file or folder at `path` is on the disk (fsync). False when it cannot be
// opened or synced.
bool syncToDisk(const QString& path);

} // namespace common
