#include "common/PasswordFlag.h"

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
}

} // namespace common
