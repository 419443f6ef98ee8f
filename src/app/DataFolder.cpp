#include "app/DataFolder.h"

#include "app/StartupFailure.h"
#include "store/Files.h"
#include "store/ScheduleTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>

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

QString bookInReadOnlyProgramFolder(const QString& programFolder) {
    const QString book = programFolder + QStringLiteral("/KDATA.mdb");
    if (QFileInfo::exists(programFolder + QLatin1Char('/') + installedMarker) ||
        QFileInfo(programFolder).isWritable() || !QFileInfo::exists(book))
        return {};
    return book;
}

void createFirstBook(const QString& bookPath, const QString& backupFolder) {
    if (QFileInfo::exists(bookPath) || QFileInfo::exists(backupFolder))
        return;
    const QString folder = QFileInfo(bookPath).path();
    if (!QDir().mkpath(folder))
        throw StartupFailure(QStringLiteral("cannot create ") + folder);
    store::schedule::createEmptyDatabase(bookPath);
}

void keepPrivate(const QString& dataFolder, const QString& bookPath) {
    // Without following a link: a link's target may be no file of this program.
    ::fchmodat(AT_FDCWD, QFile::encodeName(dataFolder).constData(), 0700, 0);
    if (store::files::isRegularFile(bookPath))
        ::chmod(QFile::encodeName(bookPath).constData(), 0600);
}

} // namespace app
