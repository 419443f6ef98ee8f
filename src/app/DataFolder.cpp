#include "app/DataFolder.h"

#include "app/StartupFailure.h"
#include "store/ScheduleTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

QString dataFolder(const QString& programFolder) {
    if (QFileInfo(programFolder).isWritable())
        return programFolder;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (own.isEmpty())
        throw StartupFailure(QStringLiteral("no folder for the user's data"));
    return own;
}

void createFirstBook(const QString& bookPath, const QString& backupFolder) {
    if (QFileInfo::exists(bookPath) || QFileInfo::exists(backupFolder))
        return;
    const QString folder = QFileInfo(bookPath).path();
    if (!QDir().mkpath(folder))
        throw StartupFailure(QStringLiteral("cannot create ") + folder);
    store::schedule::createEmptyDatabase(bookPath);
}

} // namespace app
