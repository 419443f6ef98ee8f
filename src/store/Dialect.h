#pragma once

#include <QString>
#include <optional>

namespace store::dialect {

// Turns a query text of the program's dialect into SQLite: "#1999/11/27#" day literals become
// ISO text literals; a bare table name becomes "SELECT * FROM" that table; the text columns
// タイトル, 検索キー１ and 検索キー２ compare and sort without regard to ASCII letter case
// ("COLLATE NOCASE"); everything else (keywords in any case, other names, "?" placeholders,
// quoted text) passes unchanged.
// Throws StoreError for a text SQLite must not see (an unterminated literal, a day literal
// that is no day).
QString toSqlite(const QString& dialectText);

// For a record query ("SELECT * FROM ..."), the same query selecting only the IDs, in the same
// order; nullopt for any other query (a DISTINCT list query).
std::optional<QString> keysetQuery(const QString& sqliteText);

} // namespace store::dialect
