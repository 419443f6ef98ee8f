// Takes, checks and promotes the start-up backup copy over and over until it is killed, the
// check on its own thread as at start-up; the crash-safety test kills it at random instants. The
// copy is taken from two databases in turn, so that the test can tell the previous copy from the
// new one.
//   backup_copy_driver <first database> <second database> <backup folder>
// After each promotion it writes "copied <0 or 1>" (which database the newest copy now holds).
#include "app/BackupCheck.h"
#include "store/BackupFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: backup_copy_driver <database> <database> <folder>\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    const QString databases[2] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])};
    store::BackupFolder backups(QString::fromLocal8Bit(argv[3]));
    try {
        for (int which = 0;; which = 1 - which) {
            if (!backups.takePendingCopy(databases[which]))
                throw std::runtime_error("the database stayed locked");
            app::BackupCheck check(backups.folder(), databases[which], {}, nullptr);
            QEventLoop loop;
            QObject::connect(&check, &app::BackupCheck::settled, &loop, &QEventLoop::quit);
            loop.exec();
            if (QFileInfo::exists(backups.pendingPath()) || !backups.failedCopies().isEmpty())
                throw std::runtime_error("the copy failed its check");
            std::printf("copied %d\n", which);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
