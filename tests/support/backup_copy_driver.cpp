// Refreshes the start-up backup copy over and over until it is killed; the crash-safety test
// kills it at random instants. The copy is taken from two databases in turn, so that the test
// can tell the previous copy from the new one.
//   backup_copy_driver <first database> <second database> <backup folder>
// After each refresh it writes "copied <0 or 1>" (which database the copy now holds).
#include "app/BackupCopy.h"

#include <QString>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: backup_copy_driver <database> <database> <folder>\n");
        return 2;
    }
    const QString databases[2] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    const QString folder = QString::fromLocal8Bit(argv[3]);
    try {
        for (int which = 0;; which = 1 - which) {
            app::refreshBackupCopy(databases[which], folder);
            std::printf("copied %d\n", which);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
