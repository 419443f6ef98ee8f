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
// The IDs of all records in ID order.
QVector<qint64> storedIds(const QString& path, const QString& password);

} // namespace fixtures
