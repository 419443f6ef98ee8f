// Brings the copies of a backup folder from one password to the other and back, over and over
// until it is killed; the crash-safety test of the password change kills it at random instants.
//   backup_password_driver <backup folder> <password> <password>
// Each round commits all copies as one, as the program's password change does. After each round
// it writes "changed <index of the password the copies now have>".
#include "store/BackupFolder.h"
#include "store/FileCommit.h"
#include "store/PasswordChange.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: backup_password_driver <folder> <password> <password>\n");
        return 2;
    }
    store::BackupFolder backups(QString::fromLocal8Bit(argv[1]));
    const QString passwords[2] = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    // As a start does: a change that a kill cut short is finished first.
    const QString marker = store::commitMarkerIn(backups.folder());
    store::finishInterruptedCommit(marker, {backups.folder()});
    for (int to = 1;; to = 1 - to) {
        store::changePasswordOfFiles(backups.goodCopies() + backups.failedCopies(),
                                     passwords[1 - to], passwords[to], marker);
        std::printf("changed %d\n", to);
        std::fflush(stdout);
    }
}
