// Fuzzes the translation of query texts into SQLite and the keyset form of record queries with
// any text: no crash, no undefined behaviour, and nothing changed but what the translation is for.
#include "store/Dialect.h"
#include "store/StoreError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& input) {
    std::fprintf(stderr, "%s: %s\n", what, input.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    store::dialect::keysetQuery(text);
    try {
        const QString sqlite = store::dialect::toSqlite(text);
        // Without a day literal only the table name and the list queries are rewritten, and
        // text columns are given their case-free collation.
        const QString collation = QStringLiteral(" COLLATE NOCASE");
        if (!text.contains(QLatin1Char('#')) &&
            QString(sqlite).remove(collation) != QString(text).remove(collation) &&
            sqlite != QStringLiteral("SELECT * FROM スケジュール帳") &&
            !sqlite.startsWith(QStringLiteral("WITH RECURSIVE ")))
            fail("a text without a day literal was changed", text);
        if (const std::optional<QString> keyset = store::dialect::keysetQuery(sqlite)) {
            if (!keyset->startsWith(QStringLiteral("SELECT ID FROM ")))
                fail("a keyset query that selects more than the IDs", text);
        }
    } catch (const store::StoreError&) {
        // Refused texts are the translation's answer to bad input.
    }
    return 0;
}
