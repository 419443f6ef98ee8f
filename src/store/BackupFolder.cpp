#include "store/BackupFolder.h"

#include "store/Database.h"
#include "store/FileCheck.h"
#include "store/Files.h"
#include "store/LockedCopy.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

namespace store {

namespace {

const QString NEWEST = QStringLiteral("KDATA.mdb");
const QString BASE = QStringLiteral("KDATA");
const QString STAMP_FORMAT = QStringLiteral("yyyyMMdd-HHmmss");

// "KDATA-20261213-093012.mdb", with "-2", "-3" … when two copies fall in the same second.
const QRegularExpression DATED(QStringLiteral("^KDATA-(\\d{8})-(\\d{6})(-\\d+)?\\.mdb$"));
const QRegularExpression FAILED(QStringLiteral("^KDATA-\\d{8}-\\d{6}-failed-check\\.mdb$"));

QString stampOf(const QDateTime& when) {
    return when.toString(STAMP_FORMAT);
}

// The day a good copy belongs to: from its name, or for the newest copy its time of change.
QString dayOf(const QString& copy) {
    const QRegularExpressionMatch dated = DATED.match(QFileInfo(copy).fileName());
    return dated.hasMatch() ? dated.captured(1)
                            : files::modifiedAt(copy).toString(QStringLiteral("yyyyMMdd"));
}

bool sameCopy(const QString& a, const QString& b) {
    return QFileInfo(a).size() == QFileInfo(b).size() &&
           files::modifiedNs(a) == files::modifiedNs(b);
}

bool opensWith(const QString& path, const QString& password) {
    try {
        Database::open(path, password, {.readOnly = true});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Rewrites one copy with the new password; a copy that would otherwise keep its entries
// readable without it is deleted.
void bringToNewPassword(const QString& copy, const QString& oldPassword,
                        const QString& newPassword) {
    const qint64 changed = files::modifiedNs(copy);
    std::unique_ptr<Database> db;
    try {
        db = Database::open(copy, oldPassword, {.exclusive = true});
    } catch (const std::exception&) {
        // Already changed by a change cut short, or under a password of its own: left alone,
        // unless anyone can read it.
        if (!opensWith(copy, newPassword) && looksUnencrypted(copy))
            QFile::remove(copy);
        return;
    }
    try {
        db->NewPassword(oldPassword, newPassword);
    } catch (const std::exception&) {
        db.reset();
        if (!opensWith(copy, newPassword))
            QFile::remove(copy);
        return;
    }
    db.reset();
    // The copy keeps the time of the change it holds: its name and its place among the copies
    // come from it.
    files::setModifiedNs(copy, changed);
}

} // namespace

BackupFolder::BackupFolder(QString folder) : folder_(std::move(folder)) {}

QString BackupFolder::path(const QString& name) const {
    return folder_ + QLatin1Char('/') + name;
}

QString BackupFolder::pendingPath() const {
    return path(NEWEST + QStringLiteral(".copying"));
}

bool BackupFolder::takePendingCopy(const QString& databasePath) {
    return copyUnderSharedLock(databasePath, pendingPath());
}

bool BackupFolder::newestIsCurrent(const QString& databasePath) const {
    const QString newest = path(NEWEST);
    return QFileInfo(newest).isFile() && sameCopy(newest, databasePath);
}

QString BackupFolder::datedName(const QString& copy) const {
    const QString stamp = stampOf(files::modifiedAt(copy));
    QString name = path(BASE + QLatin1Char('-') + stamp + QStringLiteral(".mdb"));
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = path(BASE + QLatin1Char('-') + stamp + QStringLiteral("-%1.mdb").arg(n));
    return name;
}

void BackupFolder::promotePending() {
    const QString pending = pendingPath();
    const QString newest = path(NEWEST);
    if (QFileInfo::exists(newest)) {
        if (sameCopy(newest, pending)) {
            discardPending();
            return;
        }
        files::renameDurably(newest, datedName(newest));
    }
    files::renameDurably(pending, newest);
    prune();
}

void BackupFolder::keepPendingAside(const QDateTime& now) {
    files::renameDurably(pendingPath(), path(BASE + QLatin1Char('-') + stampOf(now) +
                                             QStringLiteral("-failed-check.mdb")));
    deleteOldest(failedCopies(), KEPT_FAILED_COPIES);
}

void BackupFolder::discardPending() {
    QFile::remove(pendingPath());
}

void BackupFolder::removeLeftovers() {
    discardPending();
    for (const QString& copy : goodCopies() + failedCopies())
        removePasswordChangeLeftovers(copy);
}

QStringList BackupFolder::goodCopies() const {
    // Names sort by their date and time.
    QStringList dated;
    for (const QString& name : QDir(folder_).entryList(QDir::Files, QDir::Name | QDir::Reversed))
        if (DATED.match(name).hasMatch())
            dated.append(path(name));
    if (QFileInfo(path(NEWEST)).isFile())
        dated.prepend(path(NEWEST));
    return dated;
}

QString BackupFolder::newestGood() const {
    return goodCopies().value(0);
}

QStringList BackupFolder::failedCopies() const {
    QStringList failed;
    for (const QString& name : QDir(folder_).entryList(QDir::Files, QDir::Name | QDir::Reversed))
        if (FAILED.match(name).hasMatch())
            failed.append(path(name));
    return failed;
}

void BackupFolder::prune() {
    const QStringList copies = goodCopies();
    QStringList kept = copies.mid(0, KEPT_WHATEVER_THE_DAY);
    std::set<QString> days;
    for (const QString& copy : copies.mid(KEPT_WHATEVER_THE_DAY)) {
        if (kept.size() < KEPT_COPIES && days.insert(dayOf(copy)).second)
            kept.append(copy);
        else
            QFile::remove(copy);
    }
}

void BackupFolder::deleteOldest(QStringList copies, int kept) {
    for (const QString& copy : copies.mid(kept))
        QFile::remove(copy);
}

void BackupFolder::changePasswords(const QString& oldPassword, const QString& newPassword) {
    removeLeftovers();
    for (const QString& copy : goodCopies() + failedCopies())
        bringToNewPassword(copy, oldPassword, newPassword);
}

QString restoreNewestCopy(BackupFolder& backups, const QString& databasePath,
                          const QDateTime& now) {
    const QString source = backups.newestGood();
    if (source.isEmpty())
        throw StoreError(QStringLiteral("バックアップがありません"));
    const QString target = files::resolved(databasePath);
    const QFileInfo info(target);
    const QString restoring = target + QStringLiteral(".restoring");
    files::copyFileDurably(source, restoring);
    // The restored file takes the place of the old one, so it gets its permissions too.
    if (info.exists())
        QFile::setPermissions(restoring, info.permissions());

    const QString aside = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                          QLatin1Char('-') + stampOf(now) + QStringLiteral("-damaged.") +
                          info.suffix();
    const QString journal = target + QStringLiteral("-journal");
    QString keptAside;
    try {
        // The journal goes first: it must never lie beside the restored file.
        if (QFileInfo::exists(journal))
            files::renameDurably(journal, aside + QStringLiteral("-journal"));
        if (info.exists()) {
            files::renameDurably(target, aside);
            keptAside = aside;
        }
        files::renameDurably(restoring, target);
    } catch (...) {
        QFile::remove(restoring);
        throw;
    }
    backups.discardPending();
    return keptAside;
}

} // namespace store
