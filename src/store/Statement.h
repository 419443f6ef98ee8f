#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// One prepared SQLite statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;

    // Binds a value to the 1-based parameter: a null QVariant binds NULL, whole numbers bind
    // as integers, everything else as text.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    // Binds `size` bytes of text, which SQLite copies: for texts that live outside a QString.
    void bindText(int index, const char* text, int size);
    // Steps once: true when a row is ready, false when the statement is done.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    QVariant column(int index) const;
    qint64 columnInt64(int index) const;
    // The column's text as SQLite holds it (UTF-8), without a copy: valid until the next step.
    QByteArrayView columnUtf8(int index) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Throws the last error of `db` with `context` in front.
[[noreturn]] void throwSqliteError(sqlite3* db, const QString& context);

} // namespace store
