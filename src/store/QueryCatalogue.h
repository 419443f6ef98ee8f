#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace store {

// A record source: a query text in the program's query dialect, plus the values bound to its
// "?" placeholders. Values that come from the user (search boxes) are never spliced into the
// text: the text keeps its fixed form with a placeholder where the quoted value would stand.
struct Query {
    QString text;
    QVariantList values;

    Query() = default;
    Query(QString text, QVariantList values = {})
        : text(std::move(text)), values(std::move(values)) {}
    Query(const char* text) : text(QString::fromUtf8(text)) {}
    bool isEmpty() const { return text.isEmpty(); }
    friend bool operator==(const Query&, const Query&) = default;
};

// Connect texts carrying a password.
QString OPEN_CONNECT(const QString& password);
QString DATA_CONNECT(const QString& dbPas);

// Every record source the windows run.
Query ENTRY_ALL_SQL();
Query ENTRY_ONE_SQL(qint64 editId);
Query TITLE_LIST_SQL();
Query KEY1_LIST_SQL();
Query KEY2_LIST_SQL();
Query BROWSE_ALL_SQL();
Query DAY_SQL(const QDate& day);
// The search condition of the three search boxes, in the order title, first key, second key;
// empty when all three texts are empty. Texts are taken exactly as given (blanks count).
Query SEARCH_CONDITION(const QString& title, const QString& key1, const QString& key2);
Query SEARCH_SQL(const Query& condition);
Query SEARCH_ORDERED_SQL(const Query& searchSql);
Query SORT_ALL_SQL(const QString& field);
Query SORT_SEARCH_SQL(const Query& searchSql, const QString& field);

} // namespace store
