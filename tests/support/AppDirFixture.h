#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A temporary application directory for one test: a fake executable path inside it, a real
// KDATA.mdb (plain, encrypted, or none), the per-user settings store redirected to a folder of
// its own, and the program's shared variables reset. On destruction every window is closed
// and the shared variables are reset again.
class AppDirFixture {
public:
    enum class Database { None, Plain, Encrypted };

    explicit AppDirFixture(Database database = Database::Plain,
                           const QString& password = QStringLiteral("secret"));
    ~AppDirFixture();
    AppDirFixture(const AppDirFixture&) = delete;
    AppDirFixture& operator=(const AppDirFixture&) = delete;

    // The application directory (its name has a blank and Japanese characters in it).
    QString dir() const { return dir_; }
    // A path in the application directory.
    QString path(const QString& name) const { return dir_ + QLatin1Char('/') + name; }
    QString executablePath(const QString& fileName = QStringLiteral("MIRTE.EXE")) const {
        return path(fileName);
    }
    QString databasePath() const { return path(QStringLiteral("KDATA.mdb")); }
    QString backupCopyPath() const { return path(QStringLiteral("Back Up/KDATA.mdb")); }
    // The password of KDATA.mdb; empty for a plain one.
    QString password() const { return password_; }

    // The settings entry "DPAS_FLG": a null QVariant while it is absent.
    QVariant passwordFlag() const;
    void setPasswordFlag(const QString& value);
    // The file that holds the per-user settings store.
    QString settingsFile() const;

    static void resetGlobals();
    // Closes every window, once the check of this start's backup copy has ended.
    static void closeAllWindows();
    // Runs the window events until the check of this start's backup copy has ended (the copy
    // is then the newest good copy, kept aside or deleted). False when it did not end in time.
    static bool waitForBackupCheck();

private:
    QTemporaryDir root_;
    QString dir_;
    QString password_;
};

// The whole content of a file, or a null array when it cannot be read.
QByteArray fileBytes(const QString& path);
