/*
 * Wraps one prepared SQLite statement: the constructor compiles exactly one statement, the bind
 * methods fill its 1-based parameters, step runs it a row at a time, reset readies it for another
 * run, and the column accessors read the current row. Every SQLite failure becomes a StoreError
 * carrying the connection's own message after a context text.
 */
#include "store/Statement.h"

#include "store/StoreError.h"

#include <sqlite3.h>

namespace store {

void throwSqliteError(sqlite3* db, const QString& context) {
    // With no connection there is no message to ask for, so a fixed text is used.
    const char* detail = db ? sqlite3_errmsg(db) : "out of memory";
    throw StoreError(context + QStringLiteral(": ") + QString::fromUtf8(detail));
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db) {
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, &tail) != SQLITE_OK)
        throwSqliteError(db_, QStringLiteral("クエリを実行できません"));
    // SQLite reports success with no statement when the text holds only whitespace or comments.
    if (!stmt_)
        throw StoreError(QStringLiteral("クエリが空です"));
    if (tail && *tail) {
        // A second statement after the first is never part of a query text.
        for (const char* p = tail; *p; ++p) {
            // Only whitespace and semicolons may follow the first statement: "SELECT 1; " passes,
            // while "SELECT 1; SELECT 2" throws.
            if (!QChar::isSpace(uchar(*p)) && *p != ';') {
                // A throwing constructor never runs the destructor, so the statement must be
                // finalized here.
                sqlite3_finalize(stmt_);
                throw StoreError(QStringLiteral("クエリに複数の文があります"));
            }
        }
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // The moved-from object then finalizes a null pointer, which SQLite ignores.
    other.stmt_ = nullptr;
}

void Statement::bind(int index, const QVariant& value) {
    int rc;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
    } else {
        const QByteArray text = value.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since `text` dies at the end of this
        // branch.
        rc = sqlite3_bind_text(stmt_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throwSqliteError(db_, QStringLiteral("値を渡せません"));
}

void Statement::bindText(int index, const char* text, int size) {
    if (sqlite3_bind_text(stmt_, index, text, size, SQLITE_TRANSIENT) != SQLITE_OK)
        throwSqliteError(db_, QStringLiteral("値を渡せません"));
}

void Statement::bindAll(const QVariantList& values) {
    // Two placeholders with three values throws before any value is bound.
    if (values.size() != sqlite3_bind_parameter_count(stmt_))
        throw StoreError(QStringLiteral("クエリの値の数が合いません"));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Resetting first leaves the statement ready to run again once the caller catches the error.
    sqlite3_reset(stmt_);
    throwSqliteError(db_, QStringLiteral("データベースの読み書きに失敗しました"));
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Reset alone keeps the old bindings; clearing them sets every parameter back to NULL for the
    // next run.
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, index));
}

QVariant Statement::column(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt_, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, index));
    // Text and blob columns both come back as text decoded from UTF-8.
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, index)));
    }
    }
}

qint64 Statement::columnInt64(int index) const {
    return sqlite3_column_int64(stmt_, index);
}

QByteArrayView Statement::columnUtf8(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    // A NULL column gives a null pointer, so the view is empty.
    return QByteArrayView(text, text ? sqlite3_column_bytes(stmt_, index) : 0);
}

} // namespace store
