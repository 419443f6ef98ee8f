/*
 * Turns a false from common::syncToDisk into a StoreError naming the path.
 */
#include "store/FileSync.h"

#include "common/FileSync.h"
#include "store/StoreError.h"

namespace store {

void syncPath(const QString& path) {
    if (!common::syncToDisk(path))
        throw StoreError(QStringLiteral("ファイルを同期できません: ") + path);
}

} // namespace store
