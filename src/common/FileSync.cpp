/*
 * Opens the path read-only, so folders work too, fsyncs it, and always closes the descriptor.
 */
#include "common/FileSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace common {

bool syncToDisk(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace common
