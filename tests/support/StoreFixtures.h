#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

// Builders of real KDATA.mdb files for the tests.
namespace fixtures {

struct Record {
    QVariant date = {}; // QDate, or null for no date
    QString title = {};
    QString key1 = {};
    QString key2 = {};
    QString text = {};
};

// Creates an empty schedule database at `path`, encrypted with `password` when it is not empty.
void createDatabase(const QString& path, const QString& password = {});
// Appends records (empty texts stored as NULL, as the program does) and returns their IDs.
QVector<qint64> insertRecords(const QString& path, const QString& password,
                              const QVector<Record>& records);
// Every stored value of one record (ID first), or an empty list when it does not exist.
QVariantList storedRecord(const QString& path, const QString& password, qint64 id);
// Leaves at `databasePath` what a crash in the middle of a large save leaves: a database file
// already holding pages of the uncommitted change, and the hot journal beside it. Returns the
// committed content of the file. `workDir` receives the file the save ran on.
QByteArray crashInTheMiddleOfASave(const QString& workDir, const QString& databasePath,
                                   const QString& password);
// The result of PRAGMA integrity_check on the file ("ok" when it is whole).
QString integrityCheck(const QString& path, const QString& password);
// Whether the file opens with the password.
bool opensWith(const QString& path, const QString& password);
// The IDs of all records in ID order.
QVector<qint64> storedIds(const QString& path, const QString& password);

// Rewrites the encrypted file at `path` (opening with `password`) into the form every book had
// before the derived key: SQLCipher's own derivation of the password, the schema version kept.
void rewriteInOldKeyForm(const QString& path, const QString& password);

// How the file at `path` opens with `password`, told by SQLCipher alone: with the Argon2id key
// of the current parameters over the file's first 16 bytes, with SQLCipher's own derivation
// of the password, or not at all.
enum class KeyForm { Derived, Old, None };
KeyForm keyFormOf(const QString& path, const QString& password);

} // namespace fixtures
