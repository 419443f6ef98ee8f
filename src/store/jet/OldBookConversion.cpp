#include "store/jet/OldBookConversion.h"

#include "store/Database.h"
#include "store/Files.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace store::jet {

namespace {

const QString convertingSuffix = QStringLiteral(".converting");

void insertRecords(Database& db, const OldBook& book) {
    // The file is a temporary one until it has been checked and forced to the disk as a
    // whole, so its writing needs neither a journal nor a wait for the disk.
    db.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // Room for the five indexes' pages while they grow, instead of spilling them over and over.
    db.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    db.exec(QStringLiteral("BEGIN"));
    Statement insert = db.prepare(schedule::insertWithIdSql());
    for (const ScheduleEntry& record : book.records) {
        insert.reset();
        insert.bindAll(schedule::storedValues(record));
        insert.step();
    }
    db.exec(QStringLiteral("COMMIT"));
}

// Reads every record back from the new file and compares every field with what was read
// from the old one.
void verify(const QString& path, const QString& password, const OldBook& book) {
    auto db = Database::open(path, password, {.exclusive = false, .readOnly = true});
    QList<ScheduleEntry> expected = book.records;
    std::sort(expected.begin(), expected.end(),
              [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.id < b.id; });
    Statement rows =
        db->prepare(QStringLiteral("SELECT ") + schedule::columnList() + QStringLiteral(" FROM ") +
                    schedule::TABLE + QStringLiteral(" ORDER BY ID"));
    qsizetype at = 0;
    while (rows.step()) {
        const ScheduleEntry stored = schedule::entryOfRow(rows);
        if (at >= expected.size() || !(stored == expected[at]))
            throw StoreError(
                QStringLiteral("変換したファイルの ID %1 が元と違います。").arg(stored.id));
        ++at;
    }
    if (at != expected.size())
        throw StoreError(QStringLiteral("変換したファイルの件数が元と違います。"));
}

// Writes the book into a new file at `tempPath`, encrypts it when there is a password,
// checks it and forces it to the disk. Removes it again when anything fails.
void writeVerifiedFile(const QString& tempPath, const OldBook& book, const QString& password) {
    // A conversion cut short by a kill leaves its files under these names; start afresh.
    QFile::remove(tempPath);
    QFile::remove(tempPath + QStringLiteral("-journal"));
    removePasswordChangeLeftovers(tempPath);
    try {
        schedule::createEmptyDatabase(tempPath);
        {
            auto db = Database::open(tempPath, QString(), {.exclusive = true});
            insertRecords(*db, book);
            if (!password.isEmpty())
                db->NewPassword(QString(), password);
        }
        verify(tempPath, password, book);
        files::syncPath(tempPath);
    } catch (...) {
        QFile::remove(tempPath);
        QFile::remove(tempPath + QStringLiteral("-journal"));
        throw;
    }
}

bool sameFile(const QString& a, const QString& b) {
    const auto identity = files::identity(a);
    return identity != std::pair<quint64, quint64>{0, 0} && identity == files::identity(b);
}

// A second name for the original file, made without copying; where the file system has no
// hard links, a copy that is whole before it gets the name.
void keepOriginal(const QString& original, const QString& kept) {
    if (sameFile(original, kept))
        return;
    if (files::hardLink(original, kept))
        return;
    const QString partial = kept + convertingSuffix;
    try {
        files::copyFileDurably(original, partial);
        files::renameDurably(partial, kept);
    } catch (const StoreError&) {
        QFile::remove(partial);
        throw StoreError(QStringLiteral("元のファイルを残せません: ") + kept);
    }
}

// The kept name, numbered when an earlier conversion already left another file of that name.
// A conversion killed after keeping the original left that name on this very file: it serves.
QString freeKeptName(const QString& databasePath) {
    const QString first = keptOriginalName(databasePath);
    if (!QFileInfo::exists(first) || sameFile(first, databasePath))
        return first;
    const QFileInfo info(first);
    for (int n = 2;; ++n) {
        const QString numbered = info.dir().filePath(
            QStringLiteral("%1(%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
        if (!QFileInfo::exists(numbered))
            return numbered;
    }
}

} // namespace

QString keptOriginalName(const QString& databasePath) {
    const QFileInfo info(databasePath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("（旧形式）.") +
                               info.suffix());
}

QString replaceOldBook(const QString& databasePath, const OldBook& book, const QString& password) {
    const QString tempPath = databasePath + convertingSuffix;
    writeVerifiedFile(tempPath, book, password);
    const QString kept = freeKeptName(databasePath);
    try {
        keepOriginal(databasePath, kept);
        files::syncPath(QFileInfo(databasePath).absolutePath());
    } catch (...) {
        QFile::remove(tempPath);
        throw;
    }
    // The one step that switches: before it the old file has the name, after it the new one.
    try {
        files::renameDurably(tempPath, databasePath);
    } catch (const StoreError&) {
        // Renamed but not synced: the new file has the name, and that failure stands as it is.
        if (!QFileInfo::exists(tempPath))
            throw;
        QFile::remove(tempPath);
        throw StoreError(QStringLiteral("変換したファイルを置けません。"));
    }
    return kept;
}

void installConvertedBook(const QString& targetPath, const OldBook& book, const QString& password) {
    if (QFileInfo::exists(targetPath))
        throw StoreError(QStringLiteral("既にあるファイルは上書きしません: ") + targetPath);
    const QString tempPath = targetPath + convertingSuffix;
    writeVerifiedFile(tempPath, book, password);
    // A hard link never replaces a file that appeared meanwhile.
    const bool placed = files::hardLink(tempPath, targetPath);
    QFile::remove(tempPath);
    if (!placed)
        throw StoreError(QStringLiteral("変換したファイルを置けません: ") + targetPath);
    files::syncPath(QFileInfo(targetPath).absolutePath());
}

} // namespace store::jet
