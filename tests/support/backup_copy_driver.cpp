// Takes, checks and promotes the start-up backup copy over and over until it is killed; the
// crash-safety test kills it at random instants. The copy is taken from two databases in turn,
// so that the test can tell the previous copy from the new one.
//   backup_copy_driver <first database> <second database> <backup folder>
// After each promotion it writes "copied <0 or 1>" (which database the newest copy now holds).
#include "store/BackupFolder.h"
#include "store/FileCheck.h"

#include <QString>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: backup_copy_driver <database> <database> <folder>\n");
        return 2;
    }
    const QString databases[2] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    store::BackupFolder backups(QString::fromLocal8Bit(argv[3]));
    try {
        for (int which = 0;; which = 1 - which) {
            if (!backups.takePendingCopy(databases[which]))
                throw std::runtime_error("the database stayed locked");
            if (store::checkFile(backups.pendingPath(), {}) != store::FileCheck::ScheduleBook)
                throw std::runtime_error("the copy failed its check");
            backups.promotePending();
            std::printf("copied %d\n", which);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
