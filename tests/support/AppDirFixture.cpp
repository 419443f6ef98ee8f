#include "AppDirFixture.h"

#include "StoreFixtures.h"
#include "app/BackupCheck.h"
#include "common/Globals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QWidget>

namespace {

const QString settingsApplication = QStringLiteral("RUDURADI_DA");
const QString flagKey = QStringLiteral("Startup/DPAS_FLG");

} // namespace

AppDirFixture::AppDirFixture(Database database, const QString& password) {
    resetGlobals();
    closeAllWindows();
    dir_ = root_.path() + QStringLiteral("/ミルテ app");
    QDir().mkpath(dir_);
    QDir().mkpath(root_.path() + QStringLiteral("/settings"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       root_.path() + QStringLiteral("/settings"));
    if (database == Database::Encrypted)
        password_ = password;
    if (database != Database::None)
        fixtures::createDatabase(databasePath(), password_);
}

AppDirFixture::~AppDirFixture() {
    closeAllWindows();
    resetGlobals();
}

QVariant AppDirFixture::passwordFlag() const {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication);
    return settings.value(flagKey);
}

void AppDirFixture::setPasswordFlag(const QString& value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication);
    settings.setValue(flagKey, value);
}

QString AppDirFixture::settingsFile() const {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, settingsApplication).fileName();
}

void AppDirFixture::resetGlobals() {
    PROGRAM_PATH.clear();
    APP_PATH.clear();
    BACKUP_PATH.clear();
    HELP_FILE.clear();
    DB_NAME.clear();
    KAKUDAI_PATH.clear();
    DB_PAS.clear();
    PAS_RESULT = 0;
    EDIT_ID = 0;
}

void AppDirFixture::closeAllWindows() {
    // The user closes the program once the copy of this start has been checked: a slow machine
    // must not turn a test's start into one closed during the check.
    waitForBackupCheck();
    // Only the windows without an owner: a combo box's drop-down is a top-level widget too, and
    // deleting it behind its combo box leaves the combo box pointing at nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows.append(w);
    }
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool AppDirFixture::waitForBackupCheck() {
    QDeadlineTimer deadline(60000);
    for (;;) {
        bool running = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (const auto* check : window->findChildren<app::BackupCheck*>())
                running = running || check->running();
        if (!running)
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}
