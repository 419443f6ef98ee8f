#include "common/PasswordFlag.h"

#include "common/FileSync.h"

#include <QFileInfo>
#include <QSettings>

namespace common {

namespace {

// Application "RUDURADI_DA", section "Startup", key "DPAS_FLG" in the per-user store.
const QString settingsApplication = QStringLiteral("RUDURADI_DA");
const QString flagKey = QStringLiteral("Startup/DPAS_FLG");

} // namespace

QString readPasswordFlag() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication);
    const QString value = settings.value(flagKey, QStringLiteral("ERROR")).toString();
    if (settings.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("settings store unreadable: ") + settings.fileName());
    return value;
}

void writePasswordFlag() {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication);
    settings.setValue(flagKey, QStringLiteral("1"));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw SettingsError(QStringLiteral("settings store unwritable: ") + settings.fileName());
    // The store writes a new file and renames it into place: only the synced folder makes that
    // rename survive a power cut.
    if (!syncToDisk(settings.fileName()) ||
        !syncToDisk(QFileInfo(settings.fileName()).absolutePath()))
        throw SettingsError(QStringLiteral("settings store not synced: ") + settings.fileName());
}

bool passwordFlagWritable() {
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication);
    QFileInfo file(settings.fileName());
    if (file.exists())
        return file.isFile() && file.isWritable();
    // The store makes the missing folders: the nearest one that exists must be writable.
    QFileInfo folder(file.absolutePath());
    while (!folder.exists() && !folder.isRoot())
        folder.setFile(folder.absolutePath());
    return folder.isDir() && folder.isWritable();
}

} // namespace common
