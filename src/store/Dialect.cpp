#include "store/Dialect.h"

#include "store/Dates.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <QRegularExpression>

namespace store::dialect {

namespace {
// Index of the quote that closes the literal opened at `open`; a doubled quote inside the
// literal stands for one quote and does not close it. -1 when the literal never closes.
qsizetype closingQuote(const QString& text, qsizetype open) {
    qsizetype at = open + 1;
    while (true) {
        at = text.indexOf(QLatin1Char('\''), at);
        if (at < 0)
            return -1;
        if (at + 1 < text.size() && text[at + 1] == QLatin1Char('\'')) {
            at += 2;
            continue;
        }
        return at;
    }
}
// A list query ("SELECT DISTINCT スケジュール帳.タイトル FROM スケジュール帳 WHERE 0 <= ID ") as a
// walk from one value to the next through the column's index: it costs a few steps per
// distinct value instead of a pass over every record. The empty entry, when any record has
// no value, comes first, as in the index; every ID is above 0, so the condition drops out.
std::optional<QString> distinctListQuery(const QString& text) {
    static const QRegularExpression listQuery(
        QStringLiteral(R"(^\s*SELECT\s+DISTINCT\s+(?:スケジュール帳\.)?(\S+)\s+FROM\s+)"
                       R"(スケジュール帳\s+WHERE\s+0\s*<=\s*ID\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = listQuery.match(text);
    const QString column = match.captured(1);
    if (!match.hasMatch() || column == schedule::ID || !schedule::columns().contains(column))
        return std::nullopt;
    return QStringLiteral(
               "WITH RECURSIVE 次の値(値) AS ("
               "SELECT min(%1) FROM スケジュール帳 "
               "UNION ALL SELECT (SELECT min(%1) FROM スケジュール帳 WHERE %1 > 次の値.値) "
               "FROM 次の値 WHERE 次の値.値 IS NOT NULL) "
               "SELECT NULL AS %1 WHERE EXISTS (SELECT 1 FROM スケジュール帳 WHERE %1 IS NULL) "
               "UNION ALL SELECT 値 FROM 次の値 WHERE 値 IS NOT NULL")
        .arg(column);
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

// A word of a record query (a keyword, a number or a column, perhaps with its table in front)
// as SQLite reads it. The old engine compared text without regard to ASCII letter case, so a
// text column, wherever a record query compares or orders by it, compares that way here too;
// the case-free indexes of those columns serve it.
QString sqliteWord(const QString& word) {
    const schedule::EntryField* field =
        schedule::fieldOf(word.mid(word.lastIndexOf(QLatin1Char('.')) + 1));
    if (field && field->kind == schedule::FieldKind::Line)
        return word + QStringLiteral(" COLLATE NOCASE");
    return word;
}

} // namespace

QString toSqlite(const QString& dialectText) {
    if (std::optional<QString> list = distinctListQuery(dialectText))
        return *list;
    // A data connection may name the table alone as its record source.
    if (dialectText.trimmed() == schedule::TABLE)
        return QStringLiteral("SELECT * FROM ") + schedule::TABLE;

    QString result;
    result.reserve(dialectText.size());
    qsizetype at = 0;
    while (at < dialectText.size()) {
        const QChar c = dialectText[at];
        if (c == QLatin1Char('\'')) {
            const qsizetype close = closingQuote(dialectText, at);
            if (close < 0)
                throw StoreError(QStringLiteral("文字列が閉じていません: ") + dialectText);
            result += QStringView(dialectText).mid(at, close + 1 - at);
            at = close + 1;
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = dialectText.indexOf(QLatin1Char('#'), at + 1);
            if (close < 0)
                throw StoreError(QStringLiteral("日付が閉じていません: ") + dialectText);
            const QString inside = dialectText.mid(at + 1, close - at - 1);
            const std::optional<QDate> day = dates::parse(inside);
            if (!day)
                throw StoreError(QStringLiteral("日付ではありません: #") + inside +
                                 QStringLiteral("#"));
            // The table keeps days as ISO text, so the literal becomes that text.
            result += QLatin1Char('\'') + dates::isoText(*day) + QLatin1Char('\'');
            at = close + 1;
        } else if (isWordChar(c)) {
            qsizetype end = at;
            while (end < dialectText.size() && isWordChar(dialectText[end]))
                ++end;
            result += sqliteWord(dialectText.mid(at, end - at));
            at = end;
        } else {
            result += c;
            ++at;
        }
    }
    return result;
}

std::optional<QString> keysetQuery(const QString& sqliteText) {
    static const QRegularExpression recordQuery(QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+(.*)$)"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = recordQuery.match(sqliteText);
    if (!match.hasMatch())
        return std::nullopt;
    return QStringLiteral("SELECT ID FROM ") + match.captured(1);
}

} // namespace store::dialect
