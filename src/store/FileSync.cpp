#include "store/FileSync.h"

#include "store/StoreError.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace store {

void syncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        throw StoreError(QStringLiteral("ファイルを同期できません: ") + path);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw StoreError(QStringLiteral("ファイルを同期できません: ") + path);
}

} // namespace store
