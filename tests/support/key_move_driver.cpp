// Moves a book in SQLCipher's own key derivation and its copies to the derived key, once, as
// a start does; the crash-safety test of that move kills it at random instants.
//   key_move_driver <book> <backup folder> <password>
#include "store/Database.h"
#include "store/FileCommit.h"
#include "store/PasswordChange.h"
#include "store/StoreError.h"

#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: key_move_driver <book> <backup folder> <password>\n");
        return 2;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    const QString backups = QString::fromLocal8Bit(argv[2]);
    try {
        auto db = store::Database::open(book, QString::fromLocal8Bit(argv[3]), {.exclusive = true});
        if (!db->oldKeyForm())
            return 1;
        store::moveToDerivedKey(*db, store::filesKeptBeside(book, backups),
                                store::commitMarkerIn(QFileInfo(book).absolutePath()));
    } catch (const store::StoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
