// Converts the old schedule book at argv[1] in place, as start-up does after the user said
// yes; the import's crash-safety test kills it at random instants.
#include "store/jet/JetHeader.h"
#include "store/jet/OldBookConversion.h"
#include "store/jet/OldBookReader.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString reader = QString::fromLocal8Bit(argv[2]);
    try {
        const auto header = store::jet::readJetHeader(path);
        const auto book = store::jet::readOldBook(path, header.codePage, reader);
        store::jet::replaceOldBook(path, book, header.password);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
