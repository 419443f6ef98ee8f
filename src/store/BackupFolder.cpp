/*
 * Names, orders, promotes, prunes and restores the backup copies of the database. placeOf parses a
 * copy's name into a Place, ordered by generation, then stamp, then number within a second;
 * goodCopies sorts by it newest first and puts the plain newest name ahead of all. After a pending
 * copy is taken, either promotePending moves the previous newest under the next generation,
 * renames the pending copy in and prunes, or keepPendingAside sets it apart. restoreCopy works
 * through the same folder object so that it can discard the pending copy afterwards.
 */
#include "store/BackupFolder.h"

#include "store/Database.h"
#include "store/Files.h"
#include "store/LockedCopy.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <set>

namespace store {

namespace {

const QString NEWEST = QStringLiteral("KDATA.mdb");
const QString BASE = QStringLiteral("KDATA");
const QString STAMP_FORMAT = QStringLiteral("yyyyMMdd-HHmmss");

// "KDATA-000012-20261213-093012.mdb": the generation, then the date and time of the change.
const QRegularExpression NUMBERED(QStringLiteral("^KDATA-(\\d{6,})-(\\d{8})-(\\d{6})\\.mdb$"));
// "KDATA-20261213-093012.mdb" and "…-2.mdb": copies named before generations were counted.
const QRegularExpression DATED(QStringLiteral("^KDATA-(\\d{8})-(\\d{6})(?:-(\\d+))?\\.mdb$"));
// Copies set apart by keepPendingAside: the stamp, the words failed-check and an optional number.
const QRegularExpression
    FAILED(QStringLiteral("^KDATA-\\d{8}-\\d{6}-failed-check(?:-\\d+)?\\.mdb$"));

QString stampOf(const QDateTime& when) {
    return when.toString(STAMP_FORMAT);
}

// Where a dated copy stands among the others: its generation (0 before they were counted),
// then its date and time, then its number within the same second.
struct Place {
    qint64 generation = 0;
    QString stamp;
    qint64 within = 0;
    QString day;

    // The day takes no part in the order. Dated copies have generation 0, so they sort older than
    // every numbered copy whose generation is above 0.
    auto operator<=>(const Place& other) const {
        if (generation != other.generation)
            return generation <=> other.generation;
        if (const int c = QString::compare(stamp, other.stamp); c != 0)
            return c <=> 0;
        return within <=> other.within;
    }
};

// A dated name with no trailing number gets within 0, because the empty capture reads as 0. A name
// that matches neither pattern, such as KDATA.mdb, has no place.
std::optional<Place> placeOf(const QString& name) {
    if (const auto numbered = NUMBERED.match(name); numbered.hasMatch())
        return Place{numbered.captured(1).toLongLong(), numbered.captured(2) + numbered.captured(3),
                     0, numbered.captured(2)};
    if (const auto dated = DATED.match(name); dated.hasMatch())
        return Place{0, dated.captured(1) + dated.captured(2), dated.captured(3).toLongLong(),
                     dated.captured(1)};
    return std::nullopt;
}

// The day a good copy belongs to: from its name, or for the newest copy its time of change.
QString dayOf(const QString& copy) {
    const auto place = placeOf(QFileInfo(copy).fileName());
    return place ? place->day : files::modifiedAt(copy).toString(QStringLiteral("yyyyMMdd"));
}

// Compares only size and nanosecond time of change; the contents are never read.
bool sameCopy(const QString& a, const QString& b) {
    return QFileInfo(a).size() == QFileInfo(b).size() &&
           files::modifiedNs(a) == files::modifiedNs(b);
}

// The names of the regular files of a folder that `pattern` matches, in name order.
QStringList regularFiles(const QString& folder, const QRegularExpression& pattern) {
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name))
        if (pattern.match(name).hasMatch())
            names.append(name);
    return names;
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
    qint64 newest = 0;
    // Every name here matched NUMBERED, so placeOf always has a value. With generations 11 and 12
    // in the folder, the new name starts KDATA-000013-, zero-padded to six digits; with none, it
    // starts KDATA-000001-.
    for (const QString& name : regularFiles(folder_, NUMBERED))
        newest = std::max(newest, placeOf(name)->generation);
    return path(BASE + QStringLiteral("-%1-").arg(newest + 1, 6, 10, QLatin1Char('0')) +
                stampOf(files::modifiedAt(copy)) + QStringLiteral(".mdb"));
}

void BackupFolder::promotePending() {
    const QString pending = pendingPath();
    const QString newest = path(NEWEST);
    // The previous newest is renamed away before the pending copy takes its name. A kill between
    // the two leaves no KDATA.mdb, and goodCopies then starts with the highest dated copy.
    if (QFileInfo::exists(newest)) {
        // An unchanged database gives nothing new: the pending copy is dropped and nothing is
        // pruned.
        if (sameCopy(newest, pending)) {
            discardPending();
            return;
        }
        if (!files::renameIfFree(newest, datedName(newest)))
            throw StoreError(QStringLiteral("バックアップの名前を変えられません: ") + newest);
    }
    files::renameDurably(pending, newest);
    prune();
}

void BackupFolder::keepPendingAside(const QDateTime& now) {
    files::renameToFreeName(
        pendingPath(),
        path(BASE + QLatin1Char('-') + stampOf(now) + QStringLiteral("-failed-check")),
        QStringLiteral(".mdb"));
    // failedCopies lists newest first, so every failed copy past the first KEPT_FAILED_COPIES is
    // deleted.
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
    // Every name matched one of the two patterns, so placeOf in the comparator always has a value.
    // Sorting with > puts the highest place first.
    QStringList dated = regularFiles(folder_, NUMBERED) + regularFiles(folder_, DATED);
    std::sort(dated.begin(), dated.end(),
              [](const QString& a, const QString& b) { return *placeOf(a) > *placeOf(b); });
    for (QString& name : dated)
        name = path(name);
    // KDATA.mdb has no place in its name and, when it is a regular file, counts as newer than
    // every dated copy.
    if (files::isRegularFile(path(NEWEST)))
        dated.prepend(path(NEWEST));
    return dated;
}

QString BackupFolder::newestGood() const {
    return goodCopies().value(0);
}

QStringList BackupFolder::failedCopies() const {
    QStringList failed = regularFiles(folder_, FAILED);
    // Names sort by their zero-padded stamp, so reversed name order gives newest first.
    std::reverse(failed.begin(), failed.end());
    for (QString& name : failed)
        name = path(name);
    return failed;
}

void BackupFolder::prune() {
    const QStringList copies = goodCopies();
    // Example: copies 1 to 3 are kept whatever their day, and copy 4 is kept. Copy 5, from copy
    // 4's day, is deleted. Later copies are kept while their day is new and fewer than ten are
    // kept. The days of the first three never enter the set, so copy 4 may share a day with them.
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

QString restoreNewestCopy(BackupFolder& backups, const QString& databasePath,
                          const QDateTime& now) {
    const QString source = backups.newestGood();
    if (source.isEmpty())
        throw StoreError(QStringLiteral("バックアップがありません"));
    return restoreCopy(backups, source, databasePath, now);
}

QString restoreCopy(BackupFolder& backups, const QString& source, const QString& databasePath,
                    const QDateTime& now) {
    if (!files::isRegularFile(source))
        throw StoreError(QStringLiteral("バックアップがありません: ") + source);
    // A link stays in place; the file it points to is the one replaced.
    const QString target = files::resolved(databasePath);
    const QFileInfo info(target);
    const QString restoring = target + QStringLiteral(".restoring");
    // The copy is made beside the target under a temporary name, so the target is only ever
    // swapped in by a rename.
    files::copyFileDurably(source, restoring);
    // The restored file takes the place of the old one, so it gets its permissions too.
    if (info.exists())
        QFile::setPermissions(restoring, info.permissions());

    // A name that neither the file nor its journal has taken yet: nothing kept aside before is
    // ever replaced.
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QLatin1Char('-') + stampOf(now) + QStringLiteral("-damaged");
    const QString suffix = QLatin1Char('.') + info.suffix();
    QString aside = stem + suffix;
    // Example: if the -damaged name or its -journal exists, the next try is the same stem with -2,
    // then -3, and so on.
    for (int n = 2;
         QFileInfo::exists(aside) || QFileInfo::exists(aside + QStringLiteral("-journal")); ++n)
        aside = stem + QStringLiteral("-%1").arg(n) + suffix;
    const QString journal = target + QStringLiteral("-journal");
    QString keptAside;
    try {
        // The journal goes first: it must never lie beside the restored file.
        if (QFileInfo::exists(journal) &&
            !files::renameIfFree(journal, aside + QStringLiteral("-journal")))
            throw StoreError(QStringLiteral("ファイルを残せません: ") + journal);
        if (info.exists()) {
            if (!files::renameIfFree(target, aside))
                throw StoreError(QStringLiteral("ファイルを残せません: ") + target);
            keptAside = aside;
        }
        // The restored copy takes the target's name only after the journal and the old file are
        // both aside.
        files::renameDurably(restoring, target);
    } catch (...) {
        QFile::remove(restoring);
        throw;
    }
    backups.discardPending();
    return keptAside;
}

} // namespace store
