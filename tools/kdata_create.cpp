// Installation tool: creates an empty KDATA.mdb holding the schedule table.
//   kdata_create [--if-missing] <path>
// With --if-missing an existing file is left as it is and the tool succeeds.
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <QFile>
#include <QString>
#include <cstdio>

int main(int argc, char** argv) {
    bool ifMissing = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--if-missing"))
            ifMissing = true;
        else
            path = arg;
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: kdata_create [--if-missing] <path>\n");
        return 2;
    }
    if (ifMissing && QFile::exists(path))
        return 0;
    try {
        store::schedule::createEmptyDatabase(path);
    } catch (const store::StoreError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
