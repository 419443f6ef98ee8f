#pragma once

#include <QTableView>

namespace store {
class DataConnection;
}
class ScheduleGridModel;

// The browse window's grid over a data connection: it shows the connection's records, selects
// the current one, and makes a row current when the user clicks it or moves onto it with the
// keys. Rows cannot be added, deleted or edited here. A click on a column header is reported
// with the column's index.
//
// Every row has the same height, so the grid places rows by arithmetic instead of keeping a
// position for each of them: listing a million records costs the view nothing per record.
class ScheduleGrid : public QTableView {
    Q_OBJECT
public:
    ScheduleGrid(store::DataConnection& data, QWidget* parent);

    // The column of the records a grid column shows ("ID", "日付", ...).
    QString dataField(int column) const;

    // The height of every row; the user changes it by dragging a row's edge in the record
    // selector.
    void setUniformRowHeight(int height);
    // Row geometry in viewport coordinates (these hide QTableView's per-row versions).
    int rowHeight(int row) const;
    int rowViewportPosition(int row) const;
    int rowAt(int y) const;

    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void headClick(int column);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;

private:
    void selectCurrentRecord();
    void rowEntered(const QModelIndex& current);
    int topRow() const;
    // The row at `y` in viewport coordinates, also where there is none (before or after).
    int rowFromY(int y) const;
    // Rows that show in full in the viewport (at least one).
    int rowsInView() const;
    void drawCell(QPainter& painter, QStyleOptionViewItem option, const QModelIndex& index);
    void drawGridLines(QPainter& painter, int firstRow, int lastRow, int lastColumn);

    store::DataConnection& data_;
    ScheduleGridModel* model_;
    int rowHeight_ = 1;
    // True while the grid itself follows the connection, so that it does not move it back.
    bool following_ = false;
};
