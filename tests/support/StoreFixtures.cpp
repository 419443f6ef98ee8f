#include "StoreFixtures.h"

#include "AppDirFixture.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/ScheduleTable.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include <QFile>

namespace fixtures {

namespace {
QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

void createDatabase(const QString& path, const QString& password) {
    store::schedule::createEmptyDatabase(path);
    if (!password.isEmpty()) {
        auto db = store::Database::open(path, {}, {.exclusive = true});
        db->NewPassword({}, password);
    }
}

QVector<qint64> insertRecords(const QString& path, const QString& password,
                              const QVector<Record>& records) {
    auto db = store::Database::open(path, password);
    QVector<qint64> ids;
    db->exec(QStringLiteral("BEGIN"));
    store::Statement insert = db->prepare(
        QStringLiteral("INSERT INTO スケジュール帳 (日付, タイトル, 検索キー１, 検索キー２, "
                       "スケジュール) VALUES (?, ?, ?, ?, ?)"));
    for (const Record& r : records) {
        insert.reset();
        insert.bindAll(
            {r.date.isNull() ? QVariant() : QVariant(store::dates::isoText(r.date.toDate())),
             textOrNull(r.title), textOrNull(r.key1), textOrNull(r.key2), textOrNull(r.text)});
        insert.step();
        ids.append(db->lastInsertId());
    }
    db->exec(QStringLiteral("COMMIT"));
    return ids;
}

QVariantList storedRecord(const QString& path, const QString& password, qint64 id) {
    auto db = store::Database::open(path, password);
    store::Statement s = db->prepare(QStringLiteral("SELECT * FROM スケジュール帳 WHERE ID = ?"));
    s.bind(1, id);
    QVariantList values;
    if (s.step()) {
        for (int i = 0; i < s.columnCount(); ++i)
            values.append(s.column(i));
    }
    return values;
}

QVector<qint64> storedIds(const QString& path, const QString& password) {
    auto db = store::Database::open(path, password);
    store::Statement s = db->prepare(QStringLiteral("SELECT ID FROM スケジュール帳 ORDER BY ID"));
    QVector<qint64> ids;
    while (s.step())
        ids.append(s.columnInt64(0));
    return ids;
}

QString integrityCheck(const QString& path, const QString& password) {
    auto db = store::Database::open(path, password);
    store::Statement check = db->prepare(QStringLiteral("PRAGMA integrity_check"));
    return check.step() ? check.column(0).toString() : QString();
}

bool opensWith(const QString& path, const QString& password) {
    try {
        store::Database::open(path, password);
        return true;
    } catch (const store::StoreError&) {
        return false;
    }
}

QByteArray crashInTheMiddleOfASave(const QString& workDir, const QString& databasePath,
                                   const QString& password) {
    const QString work = workDir + QStringLiteral("/work.mdb");
    fixtures::createDatabase(work, password);
    fixtures::insertRecords(work, password,
                            {{QDate(1999, 11, 27),
                              QStringLiteral("会議"),
                              QStringLiteral("仕事"),
                              {},
                              QStringLiteral("確定した予定")}});
    const QByteArray committed = fileBytes(work);

    auto db = store::Database::open(work, password);
    // A small page cache makes the change spill into the database file before its commit.
    db->exec(QStringLiteral("PRAGMA cache_size=10"));
    db->exec(QStringLiteral("BEGIN"));
    store::Statement insert =
        db->prepare(QStringLiteral("INSERT INTO スケジュール帳 (スケジュール) VALUES (?)"));
    for (int i = 0; i < 300; ++i) {
        insert.reset();
        insert.bind(1, QString(2000, QChar(u'未')));
        insert.step();
    }
    QFile::copy(work, databasePath);
    QFile::copy(work + QStringLiteral("-journal"), databasePath + QStringLiteral("-journal"));
    return committed;
}

} // namespace fixtures
