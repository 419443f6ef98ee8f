#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

namespace app {

// One program per application directory: a lock file there, held for as long as this object
// lives. A lock left by a program that was killed is taken over.
class InstanceLock : public QObject {
public:
    explicit InstanceLock(const QString& applicationDirectory);

    // False when another running program holds the lock.
    bool acquired() const { return acquired_; }

private:
    QLockFile lock_;
    bool acquired_ = false;
};

} // namespace app
