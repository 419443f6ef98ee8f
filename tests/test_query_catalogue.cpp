// The query catalogue's texts, and what their SQLite translation yields on a real file.

#include "StoreFixtures.h"
#include "common/NumberText.h"

#include "store/DataConnection.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Layout.h"
#include "store/QueryCatalogue.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// Registers store::Query as a metatype so that QTest::addColumn<Query> and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(store::Query)

using store::Query;

namespace {

// The column names and every row a prepared statement yields, read in full before any comparison.
struct Result {
    QStringList columns;
    QList<QVariantList> rows;

    // Reads column 0 of each row as an ID; an empty row gives an invalid QVariant, which
    // toLongLong turns into 0.
    QList<qint64> ids() const {
        QList<qint64> ids;
        for (const QVariantList& row : rows)
            ids.append(row.value(0).toLongLong());
        return ids;
    }
};

// Binds `values` positionally and reads the column names once, before stepping, so a query with no
// rows still reports its columns; each step then copies every column into a row.
Result run(store::Database& db, const QString& sql, const QVariantList& values) {
    store::Statement statement = db.prepare(sql);
    statement.bindAll(values);
    Result result;
    for (int i = 0; i < statement.columnCount(); ++i)
        result.columns.append(statement.columnName(i));
    while (statement.step()) {
        QVariantList row;
        for (int i = 0; i < statement.columnCount(); ++i)
            row.append(statement.column(i));
        result.rows.append(row);
    }
    return result;
}

// ASCII letters in lower case, every other character as it is.
QString asciiLower(QString text) {
    // Only A to Z fold, so full-width letters such as ａ stay as they are; this matches SQLite's
    // NOCASE, which folds ASCII only.
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = c.toLower();
    return text;
}

// The ascending order of a sort: NULL first, numbers by value, texts by code point without
// regard to ASCII letter case.
bool ascending(const QVariant& a, const QVariant& b) {
    // Returns true on equality because it checks adjacent pairs for a non-decreasing order and is
    // not a strict sort comparator: (NULL, NULL) and (NULL, 5) are true, (5, NULL) is false.
    if (a.isNull() || b.isNull())
        return a.isNull();
    // Two integers compare by value; any other pair compares as folded text, so "apple" and
    // "Apple" count as equal and date strings such as 1999-11-26 and 1999-11-27 compare in day
    // order.
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() <= b.toLongLong();
    return asciiLower(a.toString()).compare(asciiLower(b.toString())) <= 0;
}

// The query plan SQLite chooses for `sql`, one step a line.
QString queryPlan(store::Database& db, const QString& sql, const QVariantList& values) {
    // In SQLite's EXPLAIN QUERY PLAN output, column 3 holds each step's detail text, such as
    // "SEARCH … USING INDEX" or "USE TEMP B-TREE FOR ORDER BY".
    store::Statement plan = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    plan.bindAll(values);
    QStringList steps;
    while (plan.step())
        steps.append(plan.column(3).toString());
    return steps.join(QLatin1Char('\n'));
}

// Sorts a copy, so that ID lists compare as sets whatever order the engine returns.
QList<qint64> sorted(QList<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// initTestCase builds one fixture file and connection, which every test reads; only
// testOldFileReceivesCaseFreeIndexes changes a file, and it works on a copy.
class TestQueryCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void testCatalogueTexts_data();
    void testCatalogueTexts();
    void testSortRefusesOtherFields_data();
    void testSortRefusesOtherFields();

    void testTranslation_data();
    void testTranslation();
    void testTranslationRefuses_data();
    void testTranslationRefuses();
    void testKeysetTexts_data();
    void testKeysetTexts();

    void testRecordQueries_data();
    void testRecordQueries();
    void testListQueries_data();
    void testListQueries();
    void testSearchesAndSortsUseIndexes_data();
    void testSearchesAndSortsUseIndexes();
    void testOldFileReceivesCaseFreeIndexes();

private:
    // Keeps the fixture files on disk until the test object is destroyed.
    QTemporaryDir dir_;
    QString path_;
    // Opened after the fixture rows are written and held open for every test that runs queries.
    std::unique_ptr<store::Database> db_;
    // IDs of the fixture records, by what they hold.
    qint64 meeting_ = 0, empty_ = 0, quoted_ = 0, blanks_ = 0, meetingNoKey1_ = 0,
           meetingBlank_ = 0, missing_ = 0, meetingOsaka_ = 0, apple_ = 0, appleCapital_ = 0;
};

// Builds the shared fixture: ten rows chosen for quoting, blanks, letter case and index edge
// cases, then removes one of them.
void TestQueryCatalogue::initTestCase() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("KDATA.mdb"));
    fixtures::createDatabase(path_);
    const QDate d26(1999, 11, 26), d27(1999, 11, 27), d28(1999, 11, 28);
    // Returns the new IDs in insertion order, and the fields below are assigned from them by
    // position, so reordering the rows changes what each field refers to.
    const QList<qint64> ids = fixtures::insertRecords(path_, {},
                                                      {
                                                          {d27, "会議", "営業", "東京", "本文"},
                                                          {QVariant(), "", "", "", ""},
                                                          {d27, "O'Brien", "a AND b", "x = y", ""},
                                                          {d28, "  ", "営業", "", ""},
                                                          {d27, "会議", "", "東京", ""},
                                                          {d26, "会議 ", "営業", "東京", ""},
                                                          {d27, "消す", "", "", ""},
                                                          {d28, "会議", "営業", "大阪", ""},
                                                          {d28, "apple", "Tokyo", "", ""},
                                                          {d26, "Apple", "TOKYO", "", ""},
                                                      });
    QCOMPARE(ids.size(), 10);
    meeting_ = ids[0];
    empty_ = ids[1];
    quoted_ = ids[2];
    blanks_ = ids[3];
    meetingNoKey1_ = ids[4];
    meetingBlank_ = ids[5];
    missing_ = ids[6];
    meetingOsaka_ = ids[7];
    apple_ = ids[8];
    appleCapital_ = ids[9];
    // The connection is opened only after the fixture has written the rows through its own access
    // to the file.
    db_ = store::Database::open(path_, {});
    // Deletes the "消す" row, so missing_ is an ID that no longer exists; the entry-one-missing row
    // relies on this, and the "all" list leaves it out.
    db_->exec(QStringLiteral("DELETE FROM スケジュール帳 WHERE ID = %1").arg(missing_));
}

// Expected texts are exact, down to blanks and letter case, because other code compares or
// translates these strings character by character.
void TestQueryCatalogue::testCatalogueTexts_data() {
    QTest::addColumn<Query>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("values");

    const auto search = [](const QString& t, const QString& k1, const QString& k2) {
        return store::SEARCH_SQL(store::SEARCH_CONDITION(t, k1, k2));
    };

    QTest::newRow("ENTRY_ALL_SQL")
        << store::ENTRY_ALL_SQL() << "SELECT * FROM スケジュール帳 WHERE ID >= 0" << QVariantList{};
    // The ID passes through numberText, which puts a blank where a minus sign would go: "ID = " +
    // " 12" gives the two blanks, while -3 yields "ID = -3".
    QTest::newRow("ENTRY_ONE_SQL two blanks")
        << store::ENTRY_ONE_SQL(12) << "SELECT * FROM スケジュール帳 WHERE ID =  12"
        << QVariantList{};
    QTest::newRow("ENTRY_ONE_SQL negative")
        << store::ENTRY_ONE_SQL(-3) << "SELECT * FROM スケジュール帳 WHERE ID = -3"
        << QVariantList{};
    // The list texts end with a trailing blank and put the constant before the column, as in "0 <=
    // ID".
    QTest::newRow("TITLE_LIST_SQL")
        << store::TITLE_LIST_SQL()
        << "SELECT DISTINCT スケジュール帳.タイトル FROM スケジュール帳 WHERE 0 <= ID "
        << QVariantList{};
    QTest::newRow("KEY1_LIST_SQL")
        << store::KEY1_LIST_SQL()
        << "SELECT DISTINCT スケジュール帳.検索キー１ FROM スケジュール帳 WHERE 0 <= ID "
        << QVariantList{};
    QTest::newRow("KEY2_LIST_SQL")
        << store::KEY2_LIST_SQL()
        << "SELECT DISTINCT スケジュール帳.検索キー２ FROM スケジュール帳 WHERE 0 <= ID "
        << QVariantList{};
    QTest::newRow("BROWSE_ALL_SQL")
        << store::BROWSE_ALL_SQL() << "SELECT * FROM スケジュール帳 WHERE ID > 0" << QVariantList{};
    // Days are written as #yyyy/MM/dd# with zero padding; 2001-01-05 becomes #2001/01/05#.
    QTest::newRow("DAY_SQL") << store::DAY_SQL(QDate(1999, 11, 27))
                             << "SELECT * FROM スケジュール帳 WHERE 日付 = #1999/11/27#"
                             << QVariantList{};
    QTest::newRow("DAY_SQL leading zeros")
        << store::DAY_SQL(QDate(2001, 1, 5))
        << "SELECT * FROM スケジュール帳 WHERE 日付 = #2001/01/05#" << QVariantList{};

    // With no value given, the condition is an empty text and binds nothing.
    QTest::newRow("no search values")
        << store::SEARCH_CONDITION("", "", "") << "" << QVariantList{};
    // Each given value becomes a ? placeholder, and only non-empty fields appear, joined with AND
    // in the fixed order タイトル, 検索キー１, 検索キー２.
    QTest::newRow("search title") << search("会議", "", "")
                                  << "SELECT * FROM スケジュール帳 WHERE タイトル = ?"
                                  << QVariantList{"会議"};
    QTest::newRow("search first key")
        << search("", "営業", "") << "SELECT * FROM スケジュール帳 WHERE 検索キー１ = ?"
        << QVariantList{"営業"};
    QTest::newRow("search second key only")
        << search("", "", "東京") << "SELECT * FROM スケジュール帳 WHERE 検索キー２ = ?"
        << QVariantList{"東京"};
    QTest::newRow("search title and second key ordered")
        << store::SEARCH_ORDERED_SQL(search("会議", "", "東京"))
        << "SELECT * FROM スケジュール帳 WHERE タイトル = ? AND 検索キー２ = ? Order By ID"
        << QVariantList{"会議", "東京"};
    QTest::newRow("search all three ordered")
        << store::SEARCH_ORDERED_SQL(search("会議", "営業", "東京"))
        << "SELECT * FROM スケジュール帳 WHERE タイトル = ? AND 検索キー１ = ? AND 検索キー２ = "
           "? Order By ID"
        << QVariantList{"会議", "営業", "東京"};
    // Values are bound as typed: blanks, AND, quotes and = are not trimmed, escaped or spliced
    // into the text.
    QTest::newRow("search values kept as typed")
        << search(" ", "a AND b", "O'Brien = x ")
        << "SELECT * FROM スケジュール帳 WHERE タイトル = ? AND 検索キー１ = ? AND 検索キー２ = ?"
        << QVariantList{" ", "a AND b", "O'Brien = x "};

    // The sort texts use the mixed-case "Select * From … Order By" spelling, which keysetQuery
    // must still recognise.
    QTest::newRow("SORT_ALL_SQL 日付")
        << store::SORT_ALL_SQL("日付") << "Select * From スケジュール帳 Order By 日付"
        << QVariantList{};
    QTest::newRow("SORT_ALL_SQL 検索キー２")
        << store::SORT_ALL_SQL("検索キー２") << "Select * From スケジュール帳 Order By 検索キー２"
        << QVariantList{};
    QTest::newRow("SORT_SEARCH_SQL タイトル")
        << store::SORT_SEARCH_SQL(search("会議", "", "東京"), "タイトル")
        << "SELECT * FROM スケジュール帳 WHERE タイトル = ? AND 検索キー２ = ? Order By タイトル"
        << QVariantList{"会議", "東京"};
    QTest::newRow("SORT_SEARCH_SQL ID")
        << store::SORT_SEARCH_SQL(search("", "営業", ""), "ID")
        << "SELECT * FROM スケジュール帳 WHERE 検索キー１ = ? Order By ID" << QVariantList{"営業"};

    // OPEN_CONNECT writes a lower-case pwd and DATA_CONNECT an upper-case PWD; an empty password
    // still leaves "pwd=" in place.
    QTest::newRow("OPEN_CONNECT") << Query(store::OPEN_CONNECT("abc")) << ";pwd=abc"
                                  << QVariantList{};
    QTest::newRow("OPEN_CONNECT empty")
        << Query(store::OPEN_CONNECT("")) << ";pwd=" << QVariantList{};
    QTest::newRow("DATA_CONNECT") << Query(store::DATA_CONNECT("abc")) << ";PWD=abc"
                                  << QVariantList{};
    QTest::newRow("DATA_CONNECT empty")
        << Query(store::DATA_CONNECT("")) << ";PWD=" << QVariantList{};
    QTest::newRow("number text zero") << Query(common::numberText(0)) << " 0" << QVariantList{};
}

void TestQueryCatalogue::testCatalogueTexts() {
    QFETCH(Query, query);
    QFETCH(QString, text);
    QFETCH(QVariantList, values);
    QCOMPARE(query.text, text);
    QCOMPARE(query.values, values);
}

// A sort field must equal a known column name exactly: "id" is refused even though SQL ignores
// case, and a direction or a second statement is refused rather than passed into the text.
void TestQueryCatalogue::testSortRefusesOtherFields_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("schedule text") << "スケジュール";
    QTest::newRow("other case") << "id";
    QTest::newRow("empty") << "";
    QTest::newRow("direction added") << "日付 DESC";
    QTest::newRow("second statement") << "ID; DELETE FROM スケジュール帳";
}

// Both sort builders apply the same refusal, so neither can put an arbitrary field into ORDER BY.
void TestQueryCatalogue::testSortRefusesOtherFields() {
    QFETCH(QString, field);
    QVERIFY_THROWS_EXCEPTION(store::StoreError, store::SORT_ALL_SQL(field));
    QVERIFY_THROWS_EXCEPTION(
        store::StoreError,
        store::SORT_SEARCH_SQL(store::SEARCH_SQL(store::SEARCH_CONDITION("会議", "", "")), field));
}

// The translation turns #y/M/d# into a quoted ISO date, puts COLLATE NOCASE after text columns
// before = and in ORDER BY, leaves 日付 and the contents of quoted strings untouched, and expands a
// bare table name into SELECT *.
void TestQueryCatalogue::testTranslation_data() {
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("day literal") << "SELECT * FROM スケジュール帳 WHERE 日付 = #1999/11/27#"
                                 << "SELECT * FROM スケジュール帳 WHERE 日付 = '1999-11-27'";
    QTest::newRow("day without zeros") << "WHERE 日付 = #2001/1/5#"
                                       << "WHERE 日付 = '2001-01-05'";
    // Inside single quotes '#1999/13/40#' is plain text, so no date check applies there, while the
    // literal outside becomes '1999-01-02'.
    QTest::newRow("hash inside quotes")
        << "WHERE タイトル = '#1999/13/40#' AND 日付 = #1999/1/2#"
        << "WHERE タイトル COLLATE NOCASE = '#1999/13/40#' AND 日付 = '1999-01-02'";
    QTest::newRow("doubled quote") << "WHERE タイトル = 'it''s #x#'"
                                   << "WHERE タイトル COLLATE NOCASE = 'it''s #x#'";
    QTest::newRow("bare table name") << "スケジュール帳"
                                     << "SELECT * FROM スケジュール帳";
    QTest::newRow("placeholders and case")
        << "Select * From スケジュール帳 WHERE タイトル = ? Order By 日付"
        << "Select * From スケジュール帳 WHERE タイトル COLLATE NOCASE = ? Order By 日付";
    // Text columns compare without regard to ASCII case; the table name and the schedule
    // text, which contain a column's name, do not change.
    QTest::newRow("text columns")
        << "SELECT * FROM スケジュール帳 WHERE 検索キー１ = ? AND 検索キー２ = ? Order By "
           "検索キー２"
        << "SELECT * FROM スケジュール帳 WHERE 検索キー１ COLLATE NOCASE = ? AND 検索キー２ "
           "COLLATE NOCASE = ? Order By 検索キー２ COLLATE NOCASE";
}

// The translated text must match exactly, so spacing and the position of each COLLATE clause
// matter.
void TestQueryCatalogue::testTranslation() {
    QFETCH(QString, dialect);
    QFETCH(QString, sqlite);
    QCOMPARE(store::dialect::toSqlite(dialect), sqlite);
}

// Each of these throws: a # without its closing #, an impossible date such as month 13, a
// non-date, an empty ##, an open quote, and 'O'Brien', where the quote closes after O and leaves
// Brien' unterminated.
void TestQueryCatalogue::testTranslationRefuses_data() {
    QTest::addColumn<QString>("dialect");
    QTest::newRow("unterminated day") << "SELECT * FROM スケジュール帳 WHERE 日付 = #1999/11/27";
    QTest::newRow("no such day") << "SELECT * FROM スケジュール帳 WHERE 日付 = #1999/13/40#";
    QTest::newRow("no day at all") << "SELECT * FROM スケジュール帳 WHERE 日付 = #abc#";
    QTest::newRow("empty day") << "SELECT * FROM スケジュール帳 WHERE 日付 = ##";
    QTest::newRow("unterminated quote") << "SELECT * FROM スケジュール帳 WHERE タイトル = 'abc";
    QTest::newRow("quote ended early") << "WHERE タイトル = 'O'Brien'";
}

void TestQueryCatalogue::testTranslationRefuses() {
    QFETCH(QString, dialect);
    QVERIFY_THROWS_EXCEPTION(store::StoreError, store::dialect::toSqlite(dialect));
}

// keysetQuery replaces "SELECT *" with "SELECT ID" and keeps the rest of the text. Leading blanks,
// newlines and letter case in the head are normalised, and DISTINCT, single-column or non-SELECT
// texts yield no keyset.
void TestQueryCatalogue::testKeysetTexts_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("keyset"); // null for none
    QTest::newRow("record query") << "SELECT * FROM スケジュール帳 WHERE ID > 0"
                                  << "SELECT ID FROM スケジュール帳 WHERE ID > 0";
    QTest::newRow("mixed case and blanks") << "  Select   *\nFrom スケジュール帳 Order By 日付"
                                           << "SELECT ID FROM スケジュール帳 Order By 日付";
    QTest::newRow("distinct list")
        << "SELECT DISTINCT スケジュール帳.タイトル FROM スケジュール帳" << QString();
    QTest::newRow("one column") << "SELECT タイトル FROM スケジュール帳" << QString();
    QTest::newRow("not a select") << "DELETE FROM スケジュール帳" << QString();
}

// The optional must be empty exactly when the expected text is null; only then are the texts
// compared.
void TestQueryCatalogue::testKeysetTexts() {
    QFETCH(QString, query);
    QFETCH(QString, keyset);
    const std::optional<QString> result = store::dialect::keysetQuery(query);
    QCOMPARE(result.has_value(), !keyset.isNull());
    if (result)
        QCOMPARE(*result, keyset);
}

// A row with orderedBy "ID" must return its IDs in exactly the listed order; any other non-empty
// column is only checked for a non-decreasing order.
void TestQueryCatalogue::testRecordQueries_data() {
    QTest::addColumn<Query>("query");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("orderedBy"); // empty: the engine's order

    const QList<qint64> all = {meeting_,      empty_,        quoted_, blanks_,      meetingNoKey1_,
                               meetingBlank_, meetingOsaka_, apple_,  appleCapital_};
    const auto searchOrdered = [](const QString& t, const QString& k1, const QString& k2) {
        return store::SEARCH_ORDERED_SQL(store::SEARCH_SQL(store::SEARCH_CONDITION(t, k1, k2)));
    };

    QTest::newRow("entry all") << store::ENTRY_ALL_SQL() << all << "";
    QTest::newRow("browse all") << store::BROWSE_ALL_SQL() << all << "";
    QTest::newRow("entry one") << store::ENTRY_ONE_SQL(quoted_) << QList<qint64>{quoted_} << "";
    // The deleted ID matches no row, and the query yields columns but no rows.
    QTest::newRow("entry one missing") << store::ENTRY_ONE_SQL(missing_) << QList<qint64>{} << "";
    // The deleted row also carried 1999-11-27, so only three IDs remain for that day.
    QTest::newRow("day") << store::DAY_SQL(QDate(1999, 11, 27))
                         << QList<qint64>{meeting_, quoted_, meetingNoKey1_} << "";
    QTest::newRow("day without records")
        << store::DAY_SQL(QDate(2000, 1, 1)) << QList<qint64>{} << "";

    // Equality is exact apart from ASCII case, so "会議 " with its trailing blank (meetingBlank_) is
    // not found.
    QTest::newRow("search title") << searchOrdered("会議", "", "")
                                  << QList<qint64>{meeting_, meetingNoKey1_, meetingOsaka_} << "ID";
    QTest::newRow("search title and second key")
        << searchOrdered("会議", "", "東京") << QList<qint64>{meeting_, meetingNoKey1_} << "ID";
    QTest::newRow("search all three")
        << searchOrdered("会議", "営業", "東京") << QList<qint64>{meeting_} << "ID";
    QTest::newRow("search second key only")
        << searchOrdered("", "", "東京") << QList<qint64>{meeting_, meetingNoKey1_, meetingBlank_}
        << "ID";
    QTest::newRow("search apostrophe")
        << searchOrdered("O'Brien", "", "") << QList<qint64>{quoted_} << "ID";
    QTest::newRow("search AND inside value")
        << searchOrdered("", "a AND b", "") << QList<qint64>{quoted_} << "ID";
    QTest::newRow("search equals inside value")
        << searchOrdered("", "", "x = y") << QList<qint64>{quoted_} << "ID";
    // Blanks are not trimmed: two blanks find only blanks_, and one blank finds nothing.
    QTest::newRow("search blanks only")
        << searchOrdered("  ", "", "") << QList<qint64>{blanks_} << "ID";
    QTest::newRow("search other blanks") << searchOrdered(" ", "", "") << QList<qint64>{} << "ID";
    QTest::newRow("search trailing blank")
        << searchOrdered("会議 ", "", "") << QList<qint64>{meetingBlank_} << "ID";
    // Bound as a value, the quote text is compared literally and matches no title.
    QTest::newRow("search quote trick")
        << searchOrdered("' OR '1'='1", "", "") << QList<qint64>{} << "ID";
    // Text compares without regard to ASCII letter case, and only ASCII letters fold.
    QTest::newRow("search title in other case")
        << searchOrdered("APPLE", "", "") << QList<qint64>{apple_, appleCapital_} << "ID";
    QTest::newRow("search key in other case")
        << searchOrdered("", "tokyo", "") << QList<qint64>{apple_, appleCapital_} << "ID";
    QTest::newRow("search both in other case")
        << searchOrdered("aPPle", "TOKYO", "") << QList<qint64>{apple_, appleCapital_} << "ID";
    // The full-width letters do not fold to ASCII, so nothing matches.
    QTest::newRow("search full-width letters")
        << searchOrdered("ａｐｐｌｅ", "", "") << QList<qint64>{} << "ID";
    QTest::newRow("search no record holds it")
        << searchOrdered("会議", "", "名古屋") << QList<qint64>{} << "ID";

    // One row per grid column; each must return all records in that column's order.
    for (const QString& field : store::schedule::gridColumns())
        QTest::addRow("sort all by %s", qPrintable(field))
            << store::SORT_ALL_SQL(field) << all << field;
    const Query meetings = store::SEARCH_SQL(store::SEARCH_CONDITION("会議", "", ""));
    // The three matches hold 東京, 東京 and 大阪 in 検索キー２, and ascending checks the pairs in that
    // column.
    QTest::newRow("sort search by second key")
        << store::SORT_SEARCH_SQL(meetings, "検索キー２")
        << QList<qint64>{meeting_, meetingNoKey1_, meetingOsaka_} << "検索キー２";
    QTest::newRow("sort search by day")
        << store::SORT_SEARCH_SQL(store::SEARCH_SQL(store::SEARCH_CONDITION("", "営業", "")),
                                  "日付")
        << QList<qint64>{meeting_, blanks_, meetingBlank_, meetingOsaka_} << "日付";
}

// Each query is run in its SQLite translation. Its keyset form must then yield the same IDs in the
// same order, which holds only while both texts keep the same WHERE and ORDER BY.
void TestQueryCatalogue::testRecordQueries() {
    QFETCH(Query, query);
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, orderedBy);

    const QString sql = store::dialect::toSqlite(query.text);
    const Result result = run(*db_, sql, query.values);
    // Record queries select *, so their columns must equal the full schedule column list.
    QCOMPARE(result.columns, store::schedule::columns());
    QCOMPARE(sorted(result.ids()), sorted(ids));
    if (!orderedBy.isEmpty()) {
        // Looks up the sort column by name, then checks each adjacent pair with ascending.
        const int column = int(result.columns.indexOf(orderedBy));
        for (qsizetype i = 1; i < result.rows.size(); ++i)
            QVERIFY2(ascending(result.rows[i - 1][column], result.rows[i][column]),
                     qPrintable(QStringLiteral("row %1 out of order").arg(i)));
    }
    if (orderedBy == QStringLiteral("ID"))
        QCOMPARE(result.ids(), ids);

    const std::optional<QString> keyset = store::dialect::keysetQuery(sql);
    QVERIFY(keyset);
    const Result keys = run(*db_, *keyset, query.values);
    QCOMPARE(keys.columns, QStringList{store::schedule::ID});
    QCOMPARE(keys.ids(), result.ids());
}

// The expected values are sorted with QStringList::sort, a case-sensitive code-unit order, so
// "TOKYO" comes before "Tokyo" and "a AND b". Since DISTINCT keeps "Apple" and "apple" apart, list
// queries do not fold case.
void TestQueryCatalogue::testListQueries_data() {
    QTest::addColumn<Query>("query");
    QTest::addColumn<QStringList>("values"); // "" is the one entry of records without the value

    QTest::newRow("titles") << store::TITLE_LIST_SQL()
                            << QStringList{"", "  ", "Apple", "O'Brien", "apple", "会議", "会議 "};
    QTest::newRow("first keys") << store::KEY1_LIST_SQL()
                                << QStringList{"", "TOKYO", "Tokyo", "a AND b", "営業"};
    QTest::newRow("second keys") << store::KEY2_LIST_SQL()
                                 << QStringList{"", "x = y", "大阪", "東京"};
}

void TestQueryCatalogue::testListQueries() {
    QFETCH(Query, query);
    QFETCH(QStringList, values);

    const QString sql = store::dialect::toSqlite(query.text);
    // DISTINCT lists have no keyset form.
    QVERIFY(!store::dialect::keysetQuery(sql));
    const Result result = run(*db_, sql, query.values);
    QCOMPARE(result.columns.size(), 1);
    QStringList listed;
    for (const QVariantList& row : result.rows)
        listed.append(row[0].toString());
    // The walk through the index lists what a plain DISTINCT lists, in the same order.
    const Result plain = run(*db_, query.text, query.values);
    QCOMPARE(result.rows, plain.rows);
    QCOMPARE(result.columns, plain.columns);
    // Sorts only after the order comparison with the plain query, so the value check ignores
    // order.
    listed.sort();
    QCOMPARE(listed, values);
}

// The values "a", "b" and "c" need not match any row; only the plan SQLite chooses for them is
// checked.
void TestQueryCatalogue::testSearchesAndSortsUseIndexes_data() {
    QTest::addColumn<Query>("query");
    const auto search = [](const QString& t, const QString& k1, const QString& k2) {
        return store::SEARCH_SQL(store::SEARCH_CONDITION(t, k1, k2));
    };
    QTest::newRow("search title") << store::SEARCH_ORDERED_SQL(search("a", "", ""));
    QTest::newRow("search first key") << store::SEARCH_ORDERED_SQL(search("", "a", ""));
    QTest::newRow("search second key") << store::SEARCH_ORDERED_SQL(search("", "", "a"));
    QTest::newRow("search all three") << store::SEARCH_ORDERED_SQL(search("a", "b", "c"));
    for (const QString& field : store::schedule::gridColumns())
        QTest::addRow("sort all by %s", qPrintable(field)) << store::SORT_ALL_SQL(field);
    // A search sorted by another column sorts its matches apart, as it always did.
    QTest::newRow("sort search by title")
        << store::SORT_SEARCH_SQL(search("a", "", ""), QStringLiteral("タイトル"));
}

// At a million records a search or a sort that reads the whole table or sorts the result
// apart costs seconds: each runs through an index, in the index's order.
void TestQueryCatalogue::testSearchesAndSortsUseIndexes() {
    // The plan is taken for the keyset query, the text that walks the whole result.
    QFETCH(Query, query);
    const std::optional<QString> keyset =
        store::dialect::keysetQuery(store::dialect::toSqlite(query.text));
    QVERIFY(keyset);
    const QString plan = queryPlan(*db_, *keyset, query.values);
    // SQLite reports "USE TEMP B-TREE" when it sorts or deduplicates outside an index, so its
    // absence means the rows come in an index's order.
    QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    // Searches, which bind values, must also look rows up through an index by equality, shown as
    // "=?" in the plan; sort-all rows bind nothing and skip this check.
    if (!query.values.isEmpty())
        QVERIFY2(plan.contains(QStringLiteral("INDEX")) && plan.contains(QStringLiteral("=?")),
                 qPrintable(plan));
}

// A file written before the case-free indexes existed receives them with the layout upgrade,
// and then finds and sorts as a new file does.
void TestQueryCatalogue::testOldFileReceivesCaseFreeIndexes() {
    // Works on a copy so that dropping indexes leaves the shared fixture file untouched.
    const QString path = dir_.filePath(QStringLiteral("OLD.mdb"));
    QVERIFY(QFile::copy(path_, path));
    // Opens a fresh connection on each call and counts indexes whose names end in _NOCASE; GLOB
    // matches case-sensitively.
    const auto indexCount = [&] {
        auto db = store::Database::open(path, {});
        store::Statement count = db->prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name GLOB '*_NOCASE'"));
        count.step();
        return count.columnInt64(0);
    };
    {
        // Drops the three indexes and the 取り込み元 table and writes user_version 1, the state the
        // upgrade is tested from. The block closes the connection before the file is opened again.
        auto db = store::Database::open(path, {});
        for (const char* column : {"タイトル", "検索キー１", "検索キー２"})
            db->exec(QStringLiteral("DROP INDEX スケジュール帳_%1_NOCASE").arg(column));
        db->exec(QStringLiteral("DROP TABLE 取り込み元"));
        db->exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    QCOMPARE(indexCount(), 0);
    {
        // The upgrade runs on its own connection, which is closed before the count reopens the
        // file.
        auto db = store::Database::open(path, {});
        store::layout::upgrade(*db);
    }
    // Exactly the three dropped indexes must come back.
    QCOMPARE(indexCount(), 3);

    // Queries the upgraded copy through DataConnection with the "APPLE" search; a case-free match
    // finds apple_ and appleCapital_, giving two records.
    store::DataConnection data;
    data.setConnect(store::DATA_CONNECT({}));
    data.setDatabaseName(path);
    data.setRecordSource(
        store::SEARCH_ORDERED_SQL(store::SEARCH_SQL(store::SEARCH_CONDITION("APPLE", "", ""))));
    data.Refresh();
    QCOMPARE(data.Recordset.RecordCount(), 2);
}

// Runs the tests under QCoreApplication, with no GUI objects.
QTEST_GUILESS_MAIN(TestQueryCatalogue)
#include "test_query_catalogue.moc"
