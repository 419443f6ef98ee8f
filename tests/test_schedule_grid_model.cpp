// The browse grid's model over a real data connection: consistent through every change of the
// cursor (checked by QAbstractItemModelTester), cells as the grid shows them, the record
// selector's mark on the current record, and a large keyset read row by row.
#include "StoreFixtures.h"

#include "store/DataConnection.h"
#include "store/QueryCatalogue.h"
#include "windows/browse/ScheduleGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Members are built in order: the connection first, then the model over it, then the tester, which
// reports through QtTest any inconsistency in the signals the model emits.
struct Grid {
    store::DataConnection data;
    ScheduleGridModel model{data};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

    Grid(const QString& path, const store::Query& source) {
        // Read-only access with an empty argument, matching the fixtures' books, which are created
        // without a password.
        data.setConnect(store::DATA_CONNECT({}));
        data.setDatabaseName(path);
        data.setReadOnly(true);
        list(source);
    }
    // Each call sets the record source and refreshes, which the tests below count as one model
    // reset.
    void list(const store::Query& source) {
        data.setRecordSource(source);
        data.Refresh();
    }
    QString cell(int row, int column) const {
        return model.data(model.index(row, column)).toString();
    }
    // The vertical header is the record selector: the current row shows the mark and every other
    // row shows an empty string.
    QString selector(int row) const { return model.headerData(row, Qt::Vertical).toString(); }
    QVector<qint64> ids() const {
        QVector<qint64> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.append(cell(row, 0).toLongLong());
        return ids;
    }
};

} // namespace

class TestScheduleGridModel : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;
    // Ids come back in insertion order, so tests index them by the position of the record in
    // initTestCase.
    QVector<qint64> ids_;

private slots:
    void initTestCase() {
        path_ = dir_.filePath("KDATA.mdb");
        fixtures::createDatabase(path_);
        // The 1999 date sorts first among dated records and has no leading zeros; the third record
        // has neither date nor title; the fourth has an apostrophe and a key of two blanks.
        ids_ = fixtures::insertRecords(
            path_, {},
            {{QDate(2026, 3, 1), "会議", "営業", "東京", "一行目\r\n二行目"},
             {QDate(1999, 11, 27), "出張", "開発", "", ""},
             {{}, "", "", "", "日付なし"},
             {QDate(2026, 12, 31), "会議", "O'Neill", "  ", ""}});
    }

    void testFollowsEveryChangeOfTheCursor() {
        Grid grid(path_, store::BROWSE_ALL_SQL());
        // The spy is created after the constructor's refresh, so only the three list calls below
        // are counted.
        QSignalSpy resets(&grid.model, &QAbstractItemModel::modelReset);
        QCOMPARE(grid.model.rowCount(), 4);

        grid.list(store::DAY_SQL(QDate(2026, 3, 1)));
        QCOMPARE(grid.ids(), QVector<qint64>{ids_[0]});
        grid.list(store::DAY_SQL(QDate(2000, 1, 1)));
        QCOMPARE(grid.model.rowCount(), 0);
        // On an empty result, the header for row 0 still answers, with an empty string.
        QCOMPARE(grid.selector(0), QString());
        grid.list(store::SORT_ALL_SQL("日付"));
        // Sorting by date puts the undated record first, then 1999, March 2026 and December 2026.
        QCOMPARE(grid.ids(), (QVector<qint64>{ids_[2], ids_[1], ids_[0], ids_[3]}));
        QCOMPARE(resets.count(), 3);

        // Row 3, back to 2, then to the first row, then one step before it, where no record is
        // current.
        grid.data.setCurrentRow(3);
        grid.data.Recordset.MovePrevious();
        grid.data.Recordset.MoveFirst();
        grid.data.Recordset.MovePrevious(); // BOF: no current record
        QCOMPARE(grid.data.currentRow(), -1);
        QCOMPARE(resets.count(), 3); // moves only move the mark
    }

    void testCellsReadAsTheGridShowsThem_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("shown");

        QTest::newRow("ID as digits") << 1 << 0 << QVariant(QString::number(ids_[1]));
        QTest::newRow("日付 as Long Date") << 1 << 1 << QVariant("1999年11月27日");
        QTest::newRow("Long Date without leading zeros") << 0 << 1 << QVariant("2026年3月1日");
        // A missing value gives an invalid QVariant, not an empty string.
        QTest::newRow("no date: empty cell") << 2 << 1 << QVariant();
        QTest::newRow("タイトル") << 0 << 2 << QVariant("会議");
        QTest::newRow("no title: empty cell") << 2 << 2 << QVariant();
        QTest::newRow("検索キー１ with an apostrophe") << 3 << 3 << QVariant("O'Neill");
        // The blanks are kept as stored, not trimmed.
        QTest::newRow("検索キー２ of blanks") << 3 << 4 << QVariant("  ");
    }

    void testCellsReadAsTheGridShowsThem() {
        QFETCH(int, record);
        QFETCH(int, column);
        QFETCH(QVariant, shown);
        // One record's SQL gives a single row, so row 0 is always that record.
        Grid grid(path_, store::ENTRY_ONE_SQL(ids_[record]));
        const QModelIndex cell = grid.model.index(0, column);
        QCOMPARE(grid.model.data(cell), shown);
        QVERIFY(!grid.model.flags(cell).testFlag(Qt::ItemIsEditable));
    }

    void testHeadersAreTheColumnNames() {
        Grid grid(path_, store::BROWSE_ALL_SQL());
        QStringList headers;
        for (int column = 0; column < grid.model.columnCount(); ++column)
            headers.append(grid.model.headerData(column, Qt::Horizontal).toString());
        QCOMPARE(headers, (QStringList{"ID", "日付", "タイトル", "検索キー１", "検索キー２"}));
        // dataField maps column 4 to the same name as its header.
        QCOMPARE(ScheduleGridModel::dataField(4), QStringLiteral("検索キー２"));
    }

    void testRecordSelectorMarksTheCurrentRecord() {
        Grid grid(path_, store::BROWSE_ALL_SQL());
        QCOMPARE(grid.selector(0), QStringLiteral("▶"));
        QCOMPARE(grid.selector(1), QString());

        QSignalSpy marks(&grid.model, &QAbstractItemModel::headerDataChanged);
        grid.data.setCurrentRow(2);
        QCOMPARE(grid.selector(0), QString());
        QCOMPARE(grid.selector(2), QStringLiteral("▶"));
        // Argument 1 of headerDataChanged is the first section changed: 0 for the row left, 2 for
        // the row reached.
        QCOMPARE(marks.count(), 2); // the row it left and the row it reached
        QCOMPARE(marks.at(0).at(1).toInt(), 0);
        QCOMPARE(marks.at(1).at(1).toInt(), 2);

        // A refresh puts the mark back on row 0.
        grid.list(store::SORT_ALL_SQL("ID"));
        QCOMPARE(grid.selector(0), QStringLiteral("▶"));
        QCOMPARE(grid.selector(2), QString());
    }

    void testLargeKeysetIsReadRowByRow() {
        QTemporaryDir dir;
        const QString path = dir.filePath("KDATA.mdb");
        fixtures::createDatabase(path);
        QVector<fixtures::Record> records;
        // Dates cycle through the 365 days of 2026, starting on 1 January.
        for (int i = 0; i < 20000; ++i)
            records.append(
                {QDate(2026, 1, 1).addDays(i % 365), QString("件名%1").arg(i), "", "", ""});
        const QVector<qint64> ids = fixtures::insertRecords(path, {}, records);

        Grid grid(path, store::SORT_ALL_SQL("タイトル"));
        QCOMPARE(grid.model.rowCount(), 20000);
        // "件名9999" is the greatest title; the rows far apart read their own records.
        QCOMPARE(grid.cell(19999, 2), QStringLiteral("件名9999"));
        QCOMPARE(grid.cell(0, 2), QStringLiteral("件名0"));
        QCOMPARE(grid.cell(19999, 0), QString::number(ids[9999]));
        // Record 9999 has 9999 % 365 = 144 days added to 1 January, which is 25 May 2026.
        QCOMPARE(grid.cell(19999, 1), QStringLiteral("2026年5月25日"));
    }
};

QTEST_MAIN(TestScheduleGridModel)
#include "test_schedule_grid_model.moc"
