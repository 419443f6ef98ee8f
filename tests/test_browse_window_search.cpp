// Search and sort in the browse window, driven as a user does over a real KDATA.mdb: the
// statement kept for later sorts, the records listed and their order.
#include "BrowseWindowDriver.h"

#include "ui/ActivationTracker.h"

using namespace browse;

namespace {

// The start of every kept search statement; each test case adds its condition text after it.
const QString SELECT_WHERE = QStringLiteral("SELECT * FROM スケジュール帳 WHERE ");

// The value the grid column `column` sorts a record by; a missing value sorts first.
QVariant sortKey(const fixtures::Record& r, qint64 id, int column) {
    switch (column) {
    case 0:
        // The ID stays a qint64, so keyLess compares it as a number.
        return id;
    case 1:
        // A date becomes ISO text, whose string order matches date order; a null date becomes an
        // empty string, which sorts before every date.
        return r.date.isNull() ? QString() : r.date.toDate().toString(Qt::ISODate);
    case 2:
        return r.title;
    case 3:
        return r.key1;
    default:
        return r.key2;
    }
}

// Compares as numbers only when the first key is a LongLong, that is for column 0; every other
// column compares as QString, code unit by code unit.
bool keyLess(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::LongLong)
        return a.toLongLong() < b.toLongLong();
    return a.toString() < b.toString();
}

// Maps Book indexes to record IDs, keeping the order given.
QVector<qint64> idsOf(const Book& book, const QVector<int>& records) {
    QVector<qint64> ids;
    for (int i : records)
        ids.append(book.ids[i]);
    return ids;
}

} // namespace

// Each test case works on its own Book, opened through the shared browse driver; the window keeps
// the last search in SEARCH_SQL for later header sorts.
class TestBrowseWindowSearch : public QObject {
    Q_OBJECT

    // Checks that the grid lists exactly `expected`, in ascending order of `column`; records
    // with equal values may come in any order.
    static void verifyListedInOrder(S_PRN* window, const Book& book, QVector<qint64> expected,
                                    int column) {
        // Compares the shown IDs as a set first, then compares their keys in shown order with the
        // expected keys after a stable sort; comparing keys rather than IDs lets records that tie
        // come in either order.
        const QVector<qint64> shown = listed(window);
        QCOMPARE(sorted(shown), sorted(expected));
        QVector<QVariant> keys, expectedKeys;
        for (qint64 id : shown)
            keys.append(sortKey(book.record(id), id, column));
        for (qint64 id : expected)
            expectedKeys.append(sortKey(book.record(id), id, column));
        std::stable_sort(expectedKeys.begin(), expectedKeys.end(), keyLess);
        QCOMPARE(keys, expectedKeys);
    }

private slots:
    // Runs once, before the first test, so the tracker is in place for the activations of every
    // test.
    void initTestCase() { ui::ActivationTracker::install(); }

    // Columns: the three box values, the condition expected after WHERE, the bound values in
    // order, and the indexes of the matching records in ID order.
    void testSearch_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key1");
        QTest::addColumn<QString>("key2");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVector<int>>("records");

        // Each filled box adds one "column = ?" term, joined with AND in title, first key, second
        // key order; values are bound parameters, so an apostrophe or "AND" inside a value stays
        // data.
        QTest::newRow("title") << "会議"
                               << ""
                               << ""
                               << "タイトル = ?" << QVariantList{"会議"} << QVector{0, 2, 5};
        QTest::newRow("first key") << ""
                                   << "営業"
                                   << ""
                                   << "検索キー１ = ?" << QVariantList{"営業"} << QVector{0, 3, 5};
        QTest::newRow("second key only: no AND")
            << ""
            << ""
            << "東京"
            << "検索キー２ = ?" << QVariantList{"東京"} << QVector{0, 2};
        QTest::newRow("title and second key")
            << "会議"
            << ""
            << "大阪"
            << "タイトル = ? AND 検索キー２ = ?" << QVariantList{"会議", "大阪"} << QVector{5};
        QTest::newRow("all three") << "会議"
                                   << "営業"
                                   << "東京"
                                   << "タイトル = ? AND 検索キー１ = ? AND 検索キー２ = ?"
                                   << QVariantList{"会議", "営業", "東京"} << QVector{0};
        QTest::newRow("apostrophe") << "O'Neill面談"
                                    << ""
                                    << ""
                                    << "タイトル = ?" << QVariantList{"O'Neill面談"} << QVector{4};
        QTest::newRow("value holding AND")
            << ""
            << "人事 AND 採用"
            << ""
            << "検索キー１ = ?" << QVariantList{"人事 AND 採用"} << QVector{4};
        // Matching is exact: blanks count as a value, nothing is trimmed and part of a value does
        // not match.
        QTest::newRow("blanks are a value") << ""
                                            << ""
                                            << "  "
                                            << "検索キー２ = ?" << QVariantList{"  "} << QVector{3};
        QTest::newRow("one blank is another value")
            << ""
            << ""
            << " "
            << "検索キー２ = ?" << QVariantList{" "} << QVector<int>{};
        QTest::newRow("not trimmed") << "会議 "
                                     << ""
                                     << ""
                                     << "タイトル = ?" << QVariantList{"会議 "} << QVector<int>{};
        QTest::newRow("nobody's value")
            << "誰も使わない"
            << ""
            << ""
            << "タイトル = ?" << QVariantList{"誰も使わない"} << QVector<int>{};
        QTest::newRow("no partial match") << "会"
                                          << ""
                                          << ""
                                          << "タイトル = ?" << QVariantList{"会"} << QVector<int>{};
    }

    void testSearch() {
        QFETCH(QString, title);
        QFETCH(QString, key1);
        QFETCH(QString, key2);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        QFETCH(QVector<int>, records);
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // Sorting by date first shows that a search always lists its records in ID order.
        clickHeader(window, 1); // a different order before: the search lists by ID anyway

        search(window, title, key1, key2);
        const store::Query statement(SELECT_WHERE + condition, values);
        QCOMPARE(window->SEARCH_SQL, statement);
        // The grid's record source is the kept statement wrapped by SEARCH_ORDERED_SQL, and Text2
        // follows the first match.
        QCOMPARE(window->Data1->RecordSource(), store::SEARCH_ORDERED_SQL(statement));
        const QVector<qint64> expected = idsOf(book, records);
        QCOMPARE(listed(window), expected);
        QCOMPARE(window->Text2->text(),
                 expected.isEmpty() ? QString() : book.record(expected[0]).title);

        // A header click sorts the same records.
        clickHeader(window, 4);
        verifyListedInOrder(window, book, expected, 4);
        QCOMPARE(window->SEARCH_SQL, statement);
    }

    void testPickedValueIsSearched() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        ui::BoundComboBox* box = window->DBCombo4;
        // findText gives the index of "開発" in the list; pressing Down at + 1 times from a box with
        // no current item lands on it.
        const int at = box->findText("開発");
        QVERIFY(at >= 0);
        box->setFocus();
        for (int i = 0; i <= at; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), QStringLiteral("開発"));
        click(window->Command1);
        // Picking from the list searches the same way as typing does: records 1 and 2 have that
        // key.
        QCOMPARE(listed(window), idsOf(book, {1, 2}));
    }

    void testSearchWithEmptyBoxesChangesNothing() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // Row 2 of the 会議 search becomes current, and its statement and text are kept for the
        // comparison.
        search(window, "会議", "", "");
        clickRow(window, 2);
        const store::Query statement = window->SEARCH_SQL;
        const QString text = window->Text1->toPlainText();

        // Searching with all three boxes empty keeps the statement, the list, the current row and
        // Text1.
        search(window, "", "", "");
        QCOMPARE(window->SEARCH_SQL, statement);
        QCOMPARE(listed(window), idsOf(book, {0, 2, 5}));
        QCOMPARE(window->DBGrid1->currentIndex().row(), 2);
        QCOMPARE(window->Text1->toPlainText(), text);
    }

    void testSortListsTheLastSearchOrEveryRecord_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVector<int>>("records");

        // For each of the five columns, `before` names the steps run before the sort, separated by
        // ", ".
        const QVector<int> all{0, 1, 2, 3, 4, 5};
        const QVector<int> meetings{0, 2, 5};
        for (int column = 0; column < 5; ++column) {
            const QByteArray c = QByteArray::number(column);
            QTest::newRow("just opened: every record, column " + c) << "opened" << column << all;
            QTest::newRow("after a search, column " + c) << "search" << column << meetings;
            QTest::newRow("after a day filter that followed a search, column " + c)
                << "search, day" << column << meetings;
            QTest::newRow("after all records that followed a search, column " + c)
                << "search, all" << column << all;
            // Sorting after a search uses that search, even after a day filter; after Command5 or
            // a day filter alone, it lists every record.
            QTest::newRow("after a day filter alone, column " + c) << "day" << column << all;
        }
        QTest::newRow("after a search nobody matches") << "nobody" << 2 << QVector<int>{};
    }

    void testSortListsTheLastSearchOrEveryRecord() {
        QFETCH(QString, before);
        QFETCH(int, column);
        QFETCH(QVector<int>, records);
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        // The filter is ticked first, so that a "day" step filters the list.
        click(window->Check1);
        for (const QString& step : before.split(", ")) {
            if (step == "search")
                search(window, "会議", "", "");
            else if (step == "nobody")
                search(window, "誰も使わない", "", "");
            else if (step == "day")
                pickDay(window, today().addDays(-2));
            else if (step == "all")
                click(window->Command5);
        }

        clickHeader(window, column);
        verifyListedInOrder(window, book, idsOf(book, records), column);
        // After a sort the first row is current, or no row is current (-1) when nothing matches.
        QCOMPARE(window->DBGrid1->currentIndex().row(), records.isEmpty() ? -1 : 0);
    }

    void testSortIsAlwaysAscendingWithOneOrdering() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        clickHeader(window, 1);
        const QVector<qint64> byDate = listed(window);
        // Sorting by date puts record 3, which has no date, first, and record 4 last.
        QCOMPARE(byDate.first(), book.ids[3]); // the record without a date comes first
        QCOMPARE(byDate.last(), book.ids[4]);  // the latest day last
        // A second click on the same header keeps the ascending order.
        clickHeader(window, 1);
        QCOMPARE(listed(window), byDate);

        search(window, "", "営業", "");
        clickHeader(window, 2);
        clickHeader(window, 4);
        // After a search and two header clicks, the record source holds a single Order By, that of
        // the last column.
        const QString source = window->Data1->RecordSource().text;
        QCOMPARE(source.count(" Order By "), 1);
        QVERIFY(source.endsWith(" Order By 検索キー２"));
        verifyListedInOrder(window, book, idsOf(book, {0, 3, 5}), 4);
    }

    void testReopenedWindowSortsEveryRecord() {
        Book book;
        S_PRN* window = open();
        QVERIFY(window);
        search(window, "会議", "", "");
        // Closing drops the kept search, so a sort in the reopened window lists every record in ID
        // order.
        window->close();
        window = open();
        QVERIFY(window);
        QVERIFY(window->SEARCH_SQL.isEmpty());
        clickHeader(window, 0);
        QCOMPARE(listed(window), book.ids);
    }

    // Text compares without regard to ASCII letter case, as the old engine compared it: a
    // search finds the value in every case, and a sort puts the cases together. The stored
    // text keeps its case; full-width letters are other letters.
    void testSearchAndSortIgnoreAsciiCase() {
        const QDate day(2026, 3, 1);
        Book book({{day, "Banana", "", "", ""},
                   {day, "apple", "Tokyo", "", ""},
                   {day, "Cherry", "", "", ""},
                   {day, "APPLE", "tokyo", "", ""},
                   {day, "ａｐｐｌｅ", "", "", ""}});
        S_PRN* window = open();
        QVERIFY(window);
        search(window, "Apple", "", "");
        QCOMPARE(listed(window), idsOf(book, {1, 3}));
        search(window, "", "TOKYO", "");
        QCOMPARE(listed(window), idsOf(book, {1, 3}));
        // The cell at row 1, column 3 belongs to record 3 and shows "tokyo" in the case it was
        // stored in.
        QCOMPARE(window->DBGrid1->model()->index(1, 3).data().toString(), QStringLiteral("tokyo"));

        // Reopening drops the kept search, so the title sort below covers every record.
        window->close();
        window = open();
        QVERIFY(window);
        clickHeader(window, 2);
        const QVector<qint64> byTitle = listed(window);
        // "apple" and "APPLE" tie and come first in either order, then Banana and Cherry; the
        // full-width "ａｐｐｌｅ" sorts after them all.
        QCOMPARE(sorted(byTitle.mid(0, 2)), idsOf(book, {1, 3}));
        QCOMPARE(byTitle.mid(2), idsOf(book, {0, 2, 4}));
    }
};

QTEST_MAIN(TestBrowseWindowSearch)
#include "test_browse_window_search.moc"
