#include "store/PasswordChange.h"

#include "store/BackupFolder.h"
#include "store/Database.h"
#include "store/FileCheck.h"
#include "store/FileCommit.h"
#include "store/Files.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>

namespace store {

namespace {

bool opensWith(const QString& path, const QString& password) {
    try {
        Database::open(path, password, {.readOnly = true});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the new version of one file into the commit; false when the file cannot take the
// new password and is to be left as it is.
bool stageFile(FileCommit& commit, const QString& path, const QString& oldPassword,
               const QString& newPassword) {
    if (!files::isRegularFile(path))
        return false;
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const qint64 changed = files::modifiedNs(path);
    std::unique_ptr<Database> db;
    try {
        db = Database::open(path, oldPassword, {.exclusive = true});
    } catch (const std::exception&) {
        return false;
    }
    const QString temporary = FileCommit::temporaryOf(target);
    try {
        db->exportWithPassword(temporary, newPassword);
    } catch (const std::exception&) {
        db.reset();
        // A whole file that cannot be written anew means the disk failed: the change fails as
        // a whole rather than leave a good copy behind. A damaged one is left as it is.
        if (checkFile(path, oldPassword) == FileCheck::ScheduleBook)
            throw;
        return false;
    }
    // A copy keeps the time of the change it holds: its place among the copies and the check
    // whether the newest copy is current come from it.
    files::setModifiedNs(temporary, changed);
    commit.stage(target);
    return true;
}

QStringList stageFiles(FileCommit& commit, const QStringList& paths, const QString& oldPassword,
                       const QString& newPassword) {
    QStringList leftAsTheyWere;
    for (const QString& path : paths) {
        if (stageFile(commit, path, oldPassword, newPassword))
            continue;
        // Already brought over by an earlier change: nothing to do.
        if (oldPassword != newPassword && opensWith(path, newPassword))
            continue;
        leftAsTheyWere.append(path);
    }
    return leftAsTheyWere;
}

void addKeptAside(QStringList& files, const QString& folder, const QStringList& patterns) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::System, QDir::Name))
        if (files::isRegularFile(dir.filePath(name)))
            files.append(dir.filePath(name));
}

} // namespace

QStringList filesKeptBeside(const QString& bookPath, const QString& backupFolder) {
    QStringList files;
    if (!backupFolder.isEmpty()) {
        const BackupFolder backups(backupFolder);
        files = backups.goodCopies() + backups.failedCopies();
    }
    const QFileInfo book(files::resolved(bookPath));
    addKeptAside(files, book.absolutePath(),
                 {book.completeBaseName() + QStringLiteral("-*-damaged*"),
                  book.completeBaseName() + QStringLiteral("（旧形式）*")});
    return files;
}

QStringList changePasswordOfBookAndCopies(Database& book, const QString& oldPassword,
                                          const QString& newPassword, const QStringList& beside,
                                          const QString& markerPath) {
    if (!book.exclusive())
        throw StoreError(QStringLiteral("パスワードの変更にはデータベースの排他使用が必要です"));
    if (oldPassword != book.password())
        throw StoreError(QStringLiteral("古いパスワードが違います"));
    FileCommit commit(markerPath);
    // Through a symbolic link the file it points to is replaced, never the link.
    book.exportWithPassword(commit.stage(files::resolved(book.path())), newPassword);
    const QStringList leftAsTheyWere = stageFiles(commit, beside, oldPassword, newPassword);
    commit.commit();
    book.reopenWithPassword(newPassword);
    return leftAsTheyWere;
}

QStringList changePasswordOfFiles(const QStringList& files, const QString& oldPassword,
                                  const QString& newPassword, const QString& markerPath) {
    FileCommit commit(markerPath);
    const QStringList leftAsTheyWere = stageFiles(commit, files, oldPassword, newPassword);
    commit.commit();
    return leftAsTheyWere;
}

} // namespace store
