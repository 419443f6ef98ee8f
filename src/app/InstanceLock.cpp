#include "app/InstanceLock.h"

namespace app {

InstanceLock::InstanceLock(const QString& applicationDirectory)
    : lock_(applicationDirectory + QStringLiteral("/mirte.lock")) {
    // Stale only when its program is gone, however long that one has been running.
    lock_.setStaleLockTime(0);
    acquired_ = lock_.tryLock(0);
    // A directory where no lock file can be made is no sign of another program: the steps of
    // start-up that need to write there fail on their own.
    if (!acquired_ && lock_.error() != QLockFile::LockFailedError)
        acquired_ = true;
}

} // namespace app
