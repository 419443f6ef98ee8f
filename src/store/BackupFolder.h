#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace store {

// The backup folder of the database "KDATA.mdb".
//
// "KDATA.mdb" in the folder is the newest good copy; earlier good copies lie beside it under
// names that carry their generation, a number that grows with each copy the folder keeps, and
// the database's date and time ("KDATA-000012-20261213-093012.mdb"). The generations give the
// order of the copies: a clock set back, or many copies within one second, never reorder them. A
// new copy is first taken under a temporary name and becomes the newest good copy only once it has
// passed its check; one that fails is kept aside under a name that says so and never promoted.
// Every step is a rename, so a process killed at any instant leaves every good copy whole.
class BackupFolder {
public:
    // Good copies kept at most, and how many of the newest are kept whatever their day; older
    // ones are kept one a day.
    static constexpr int KEPT_COPIES = 10;
    static constexpr int KEPT_WHATEVER_THE_DAY = 3;
    // Copies that failed their check, kept for inspection.
    static constexpr int KEPT_FAILED_COPIES = 3;

    explicit BackupFolder(QString folder);

    const QString& folder() const { return folder_; }
    // The copy taken at this start before its check.
    QString pendingPath() const;

    // Copies the database into the pending copy while no other process can commit to it.
    // False when another process held the file for writing all along: no copy is taken.
    // Throws StoreError when the copy cannot be made.
    bool takePendingCopy(const QString& databasePath);
    // True when the newest good copy is the database as it is now (same size and time of
    // change): a new copy would be the same and is not taken.
    bool newestIsCurrent(const QString& databasePath) const;
    // Makes the checked pending copy the newest good copy. The previous newest copy goes
    // under its date and time, unless it is the same as the new one (same size and time of
    // change), and the oldest copies beyond the kept number are deleted. Throws StoreError.
    void promotePending();
    // Keeps the pending copy aside for inspection under a name that says that it failed its
    // check; the oldest such copies beyond the kept number are deleted.
    void keepPendingAside(const QDateTime& now);
    void discardPending();
    // Removes what a copy or a password change cut short by a killed process left behind.
    void removeLeftovers();

    // Every good copy, newest first. Regular files only: a symbolic link is no copy.
    QStringList goodCopies() const;
    // The newest good copy: "KDATA.mdb", or the newest dated copy when a promotion was cut
    // short. Empty when there is none.
    QString newestGood() const;
    // The copies that failed their check, newest first.
    QStringList failedCopies() const;

private:
    QString path(const QString& name) const;
    QString datedName(const QString& copy) const;
    void prune();
    void deleteOldest(QStringList copies, int kept);

    QString folder_;
};

// Puts the newest good copy of `backups` in the place of the database at `databasePath` (the
// file a link points to, when it is one). The file there and its journal are first moved aside
// under names that say that they are damaged, so that no journal of the old file is ever rolled
// back into the restored one. Returns the kept-aside name, or an empty text when no file was
// there. A pending copy, which is of the file moved aside, is discarded. Throws StoreError when
// no copy can be put in place.
QString restoreNewestCopy(BackupFolder& backups, const QString& databasePath, const QDateTime& now);
// The same with the good copy `source`, chosen by the caller.
QString restoreCopy(BackupFolder& backups, const QString& source, const QString& databasePath,
                    const QDateTime& now);

} // namespace store
