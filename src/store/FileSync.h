#pragma once

#include <QString>

namespace store {

// Forces a file, or a folder's list of names, to the disk. Throws StoreError when it cannot.
void syncPath(const QString& path);

} // namespace store
