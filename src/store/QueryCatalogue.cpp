#include "store/QueryCatalogue.h"

#include "store/Dates.h"
#include "store/StoreError.h"

#include <QStringList>

namespace store {

namespace {
const QString SELECT_WHERE = QStringLiteral("SELECT * FROM スケジュール帳 WHERE ");

// The grid's field names; a sort splices the name into the text, so only these may pass.
bool isGridField(const QString& field) {
    static const QStringList fields = {QStringLiteral("ID"), QStringLiteral("日付"),
                                       QStringLiteral("タイトル"), QStringLiteral("検索キー１"),
                                       QStringLiteral("検索キー２")};
    return fields.contains(field);
}

QString orderBy(const QString& field) {
    if (!isGridField(field))
        throw StoreError(QStringLiteral("並べ替えできない項目です: ") + field);
    return QStringLiteral(" Order By ") + field;
}
} // namespace

QString numberText(qint64 number) {
    const QString digits = QString::number(number);
    return number < 0 ? digits : QStringLiteral(" ") + digits;
}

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
    return SELECT_WHERE + QStringLiteral("ID = ") + numberText(editId);
}

// The list texts end in a blank.
Query TITLE_LIST_SQL() {
    return QStringLiteral(
        "SELECT DISTINCT スケジュール帳.タイトル FROM スケジュール帳 WHERE 0 <= ID ");
}

Query KEY1_LIST_SQL() {
    return QStringLiteral(
        "SELECT DISTINCT スケジュール帳.検索キー１ FROM スケジュール帳 WHERE 0 <= ID ");
}

Query KEY2_LIST_SQL() {
    return QStringLiteral(
        "SELECT DISTINCT スケジュール帳.検索キー２ FROM スケジュール帳 WHERE 0 <= ID ");
}

Query BROWSE_ALL_SQL() {
    return SELECT_WHERE + QStringLiteral("ID > 0");
}

Query DAY_SQL(const QDate& day) {
    return SELECT_WHERE + QStringLiteral("日付 = #") + dates::shortText(day) + QStringLiteral("#");
}

Query SEARCH_CONDITION(const QString& title, const QString& key1, const QString& key2) {
    // Each box's text is bound to a placeholder, never spliced: an apostrophe or " AND " in a
    // value stays part of the value.
    const std::pair<QString, const QString&> pieces[] = {
        {QStringLiteral("タイトル = ?"), title},
        {QStringLiteral("検索キー１ = ?"), key1},
        {QStringLiteral("検索キー２ = ?"), key2},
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
    return QStringLiteral("Select * From スケジュール帳") + orderBy(field);
}

Query SORT_SEARCH_SQL(const Query& searchSql, const QString& field) {
    return Query(searchSql.text + orderBy(field), searchSql.values);
}

} // namespace store
