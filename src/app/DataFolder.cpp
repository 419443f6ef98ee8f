#include "app/DataFolder.h"

#include "app/StartupFailure.h"
#include "store/ScheduleTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {

// Lies beside an installed program (put there by its install rules), never in a build or an
// unpacked copy: an installed program that root may write beside still keeps no data there.
const QString installedMarker = QStringLiteral("installed");

} // namespace

QString dataFolder(const QString& programFolder) {
    const bool installed = QFileInfo::exists(programFolder + QLatin1Char('/') + installedMarker);
    if (!installed && QFileInfo(programFolder).isWritable())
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
