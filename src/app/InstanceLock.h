#pragma once

#include <QObject>
#include <QString>

namespace app {

// One program per application directory, for as long as this object lives. The lock is the
// system's own lock on the directory and on its file "mirte.lock", held through open
// descriptors: it needs no free space, goes with the program however it ends (a program that
// was killed leaves no lock behind), and nothing left in the directory (a stray folder of that
// name) can fake it. The file is given the program's process number when there is room.
class InstanceLock : public QObject {
public:
    // Throws StartupFailure when the lock can be had neither way for another reason than a
    // program holding it: the program must not run unlocked.
    explicit InstanceLock(const QString& applicationDirectory);
    ~InstanceLock() override;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another running program holds the lock.
    bool acquired() const { return acquired_; }

private:
    QString path_;
    int folder_ = -1;
    int file_ = -1;
    bool acquired_ = false;
};

} // namespace app
