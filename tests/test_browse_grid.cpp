// The browse grid's own drawing over a list longer than the grid: the record selector's mark
// after a sort and after scrolling to the end, selecting and resizing rows in the selector,
// and the rows and cells a screen reader reads.
#include "BrowseWindowDriver.h"

#include "ui/ActivationTracker.h"

#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>

using namespace browse;

namespace {

constexpr int RECORDS = 40;

QVector<fixtures::Record> longBook() {
    QVector<fixtures::Record> records;
    for (int i = 0; i < RECORDS; ++i)
        records.append({today().addDays(i % 7),
                        QString("件名%1").arg(RECORDS - i, 2, 10, QChar('0')), "分類", "場所",
                        QString("本文%1").arg(i)});
    return records;
}

QWidget* selector(S_PRN* window) {
    return window->DBGrid1->verticalHeader()->viewport();
}

// The rows in view whose record selector shows the mark: dark pixels in the middle of the row.
QVector<int> markedRows(S_PRN* window) {
    ScheduleGrid* grid = window->DBGrid1;
    const QImage image = selector(window)->grab().toImage();
    QVector<int> rows;
    for (int row = qMax(0, grid->rowAt(0)); row >= 0 && row < grid->model()->rowCount(); ++row) {
        const int top = grid->rowViewportPosition(row);
        if (top >= image.height())
            break;
        const int height = grid->rowHeight(row);
        int dark = 0;
        for (int y = qMax(0, top + height / 4); y < qMin(image.height(), top + height * 3 / 4); ++y)
            for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
                dark += qGray(image.pixel(x, y)) < 96;
        if (dark > 2)
            rows.append(row);
    }
    return rows;
}

// Opens the browse window and lists every record, as "全データ表示" does.
S_PRN* openListingAll() {
    S_PRN* window = open();
    if (window)
        click(window->Command5);
    return window;
}

QPoint inSelector(S_PRN* window, int row) {
    ScheduleGrid* grid = window->DBGrid1;
    return {selector(window)->width() / 2,
            grid->rowViewportPosition(row) + grid->rowHeight(row) / 2};
}

} // namespace

class TestBrowseGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::ActivationTracker::install(); }

    void testMarkFollowsTheCurrentRecord() {
        Book book(longBook());
        S_PRN* window = openListingAll();
        QVERIFY(window);
        QCOMPARE(markedRows(window), QVector<int>{0});

        clickRow(window, 3);
        QCOMPARE(markedRows(window), QVector<int>{3});
        // After a sort the first record is current, and only its row carries the mark.
        clickHeader(window, 2);
        QCOMPARE(window->Text2->text(), QStringLiteral("件名01"));
        QCOMPARE(markedRows(window), QVector<int>{0});

        // Scrolled to the end the current record is out of view: no row in view is marked.
        QScrollBar* bar = window->DBGrid1->verticalScrollBar();
        bar->setValue(bar->maximum());
        QVERIFY(window->DBGrid1->rowAt(0) > 0);
        QCOMPARE(markedRows(window), QVector<int>{});

        // Ctrl+End moves to the last record, which stands on the grid's bottom edge.
        window->DBGrid1->setFocus();
        QTest::keyClick(window->DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(window->Text2->text(), QString("件名%1").arg(RECORDS));
        QCOMPARE(markedRows(window), QVector<int>{RECORDS - 1});
        const QRect last = window->DBGrid1->visualRect(window->DBGrid1->currentIndex());
        QVERIFY(last.bottom() < window->DBGrid1->viewport()->height());
        QVERIFY(last.bottom() >= window->DBGrid1->viewport()->height() - 2);
    }

    void testSelectorSelectsAndResizesRows() {
        Book book(longBook());
        S_PRN* window = openListingAll();
        QVERIFY(window);
        ScheduleGrid* grid = window->DBGrid1;

        QTest::mouseClick(selector(window), Qt::LeftButton, {}, inSelector(window, 2));
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(window->Text2->text(), book.record(listed(window)[2]).title);
        QCOMPARE(markedRows(window), QVector<int>{2});

        // Dragging the lower edge of the first row makes every row that much higher.
        const int height = grid->rowHeight(0);
        const QPoint edge(selector(window)->width() / 2, height - 1);
        QTest::mousePress(selector(window), Qt::LeftButton, {}, edge);
        const QPoint lower = edge + QPoint(0, 10);
        QMouseEvent drag(QEvent::MouseMove, lower, selector(window)->mapToGlobal(lower),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(selector(window), &drag);
        QTest::mouseRelease(selector(window), Qt::LeftButton, {}, lower);
        QCOMPARE(grid->rowHeight(0), height + 10);
        QCOMPARE(grid->rowViewportPosition(2), 2 * (height + 10));
        QCOMPARE(grid->currentIndex().row(), 2); // the drag selected nothing
        QCOMPARE(markedRows(window), QVector<int>{2});
    }

    void testScreenReaderReadsRowsAndCells() {
        Book book(longBook());
        S_PRN* window = openListingAll();
        QVERIFY(window);
        ScheduleGrid* grid = window->DBGrid1;
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->tableInterface()->rowCount(), RECORDS);
        QCOMPARE(table->tableInterface()->columnCount(), 5);
        const int last = RECORDS - 1;
        QAccessibleInterface* cell = table->tableInterface()->cellAt(last, 2);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), book.record(listed(window)[last]).title);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
                 QStringLiteral("タイトル"));
        QVERIFY(cell->tableCellInterface()->isSelected());
        // The cell is where the grid draws it.
        const QRect drawn = grid->visualRect(grid->model()->index(last, 2));
        QCOMPARE(cell->rect(), QRect(grid->viewport()->mapToGlobal(drawn.topLeft()), drawn.size()));
    }
};

QTEST_MAIN(TestBrowseGrid)
#include "test_browse_grid.moc"
