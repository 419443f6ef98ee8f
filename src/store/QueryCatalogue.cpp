#include "store/QueryCatalogue.h"

#include "common/NumberText.h"
#include "store/Dates.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <QStringList>

namespace store {

namespace {
const QString SELECT_WHERE =
    QStringLiteral("SELECT * FROM ") + schedule::TABLE + QStringLiteral(" WHERE ");

// The grid's field names; a sort splices the name into the text, so only these may pass.
bool isGridField(const QString& field) {
    return schedule::gridColumns().contains(field);
}

// The text of a drop-down list's query: the column's distinct values. It ends in a blank.
Query listSql(const QString& column) {
    return QStringLiteral("SELECT DISTINCT ") + schedule::TABLE + QLatin1Char('.') + column +
           QStringLiteral(" FROM ") + schedule::TABLE + QStringLiteral(" WHERE 0 <= ID ");
}

QString orderBy(const QString& field) {
    if (!isGridField(field))
        throw StoreError(QStringLiteral("並べ替えできない項目です: ") + field);
    return QStringLiteral(" Order By ") + field;
}
} // namespace

QString OPEN_CONNECT(const QString& password) {
    return QStringLiteral(";pwd=") + password;
}

QString DATA_CONNECT(const QString& dbPas) {
    return QStringLiteral(";PWD=") + dbPas;
}

Query ENTRY_ALL_SQL() {
    return SELECT_WHERE + QStringLiteral("ID >= 0");
}

Query ENTRY_ONE_SQL(qint64 editId) {
    return SELECT_WHERE + QStringLiteral("ID = ") + common::numberText(editId);
}

Query TITLE_LIST_SQL() {
    return listSql(schedule::TITLE);
}

Query KEY1_LIST_SQL() {
    return listSql(schedule::KEY1);
}

Query KEY2_LIST_SQL() {
    return listSql(schedule::KEY2);
}

Query BROWSE_ALL_SQL() {
    return SELECT_WHERE + QStringLiteral("ID > 0");
}

Query DAY_SQL(const QDate& day) {
    return SELECT_WHERE + schedule::DATE + QStringLiteral(" = #") + dates::shortText(day) +
           QStringLiteral("#");
}

Query SEARCH_CONDITION(const QString& title, const QString& key1, const QString& key2) {
    // Each box's text is bound to a placeholder, never spliced: an apostrophe or " AND " in a
    // value stays part of the value.
    const std::pair<QString, const QString&> pieces[] = {
        {schedule::TITLE + QStringLiteral(" = ?"), title},
        {schedule::KEY1 + QStringLiteral(" = ?"), key1},
        {schedule::KEY2 + QStringLiteral(" = ?"), key2},
    };
    Query condition;
    for (const auto& [piece, value] : pieces) {
        if (value.isEmpty())
            continue;
        if (!condition.text.isEmpty())
            condition.text += QStringLiteral(" AND ");
        condition.text += piece;
        condition.values.append(value);
    }
    return condition;
}

Query SEARCH_SQL(const Query& condition) {
    return Query(SELECT_WHERE + condition.text, condition.values);
}

Query SEARCH_ORDERED_SQL(const Query& searchSql) {
    return Query(searchSql.text + QStringLiteral(" Order By ID"), searchSql.values);
}

Query SORT_ALL_SQL(const QString& field) {
    return QStringLiteral("Select * From ") + schedule::TABLE + orderBy(field);
}

Query SORT_SEARCH_SQL(const Query& searchSql, const QString& field) {
    return Query(searchSql.text + orderBy(field), searchSql.values);
}

} // namespace store
