// Changes the database password over and over until it is killed; the crash-safety test of
// the password change kills it at random instants.
//   password_change_driver <database> <index of the file's password> <password>...
// Before each change it writes "change <from> <to>" (indexes of the passwords) on a line.
#include "store/Database.h"
#include "store/StoreError.h"

#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: password_change_driver <database> <index> <password>...\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    int current = std::atoi(argv[2]);
    QStringList passwords;
    for (int i = 3; i < argc; ++i)
        passwords.append(QString::fromLocal8Bit(argv[i]));
    try {
        // As at start-up: a change cut short leaves its temporary files behind.
        store::removePasswordChangeLeftovers(path);
        auto db = store::Database::open(path, passwords.at(current), {.exclusive = true});
        for (;;) {
            const int next = (current + 1) % int(passwords.size());
            std::printf("change %d %d\n", current, next);
            std::fflush(stdout);
            db->NewPassword(passwords.at(current), passwords.at(next));
            current = next;
        }
    } catch (const store::StoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
