#include "store/PasswordChange.h"

#include "store/BackupFolder.h"
#include "store/BookKey.h"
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

// What a change writes: every file under `newPassword`, over one new salt so that the whole
// change costs one key derivation. With `oldFormOnly`, files already under the derived key
// are left as they are.
struct Rewrite {
    QString oldPassword;
    QString newPassword;
    QByteArray salt = keys::newSalt();
    bool oldFormOnly = false;
};

// Writes the new version of one file into the commit; false when the file cannot take the
// new password and is to be left as it is.
bool stageFile(FileCommit& commit, const QString& path, const Rewrite& rewrite) {
    const QString& oldPassword = rewrite.oldPassword;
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
    if (rewrite.oldFormOnly && !db->oldKeyForm())
        return true;
    const QString temporary = FileCommit::temporaryOf(target);
    try {
        db->exportWithPassword(temporary, rewrite.newPassword, rewrite.salt);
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

QStringList stageFiles(FileCommit& commit, const QStringList& paths, const Rewrite& rewrite) {
    QStringList leftAsTheyWere;
    for (const QString& path : paths) {
        if (stageFile(commit, path, rewrite))
            continue;
        // Already brought over by an earlier change: nothing to do.
        if (rewrite.oldPassword != rewrite.newPassword && opensWith(path, rewrite.newPassword))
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

namespace {

QStringList rewriteBookAndCopies(Database& book, const Rewrite& rewrite, const QStringList& beside,
                                 const QString& markerPath) {
    if (!book.exclusive())
        throw StoreError(QStringLiteral("パスワードの変更にはデータベースの排他使用が必要です"));
    if (rewrite.oldPassword != book.password())
        throw StoreError(QStringLiteral("古いパスワードが違います"));
    FileCommit commit(markerPath);
    // Through a symbolic link the file it points to is replaced, never the link.
    book.exportWithPassword(commit.stage(files::resolved(book.path())), rewrite.newPassword,
                            rewrite.salt);
    const QStringList leftAsTheyWere = stageFiles(commit, beside, rewrite);
    commit.commit();
    book.reopenWithPassword(rewrite.newPassword);
    return leftAsTheyWere;
}

} // namespace

QStringList changePasswordOfBookAndCopies(Database& book, const QString& oldPassword,
                                          const QString& newPassword, const QStringList& beside,
                                          const QString& markerPath) {
    return rewriteBookAndCopies(book, {.oldPassword = oldPassword, .newPassword = newPassword},
                                beside, markerPath);
}

QStringList moveToDerivedKey(Database& book, const QStringList& beside, const QString& markerPath) {
    // The book keeps its salt: the prompt has derived the key over it already, so moving
    // over costs no second derivation.
    const QByteArray salt = keys::saltOfFile(book.path());
    return rewriteBookAndCopies(book,
                                {.oldPassword = book.password(),
                                 .newPassword = book.password(),
                                 .salt = salt.isEmpty() ? keys::newSalt() : salt,
                                 .oldFormOnly = true},
                                beside, markerPath);
}

QStringList changePasswordOfFiles(const QStringList& files, const QString& oldPassword,
                                  const QString& newPassword, const QString& markerPath) {
    FileCommit commit(markerPath);
    const QStringList leftAsTheyWere =
        stageFiles(commit, files, {.oldPassword = oldPassword, .newPassword = newPassword});
    commit.commit();
    return leftAsTheyWere;
}

} // namespace store
