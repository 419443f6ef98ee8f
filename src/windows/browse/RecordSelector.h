#pragma once

#include <QHeaderView>

class ScheduleGrid;

// The grid's record selector: the narrow strip at the left of the rows that marks the current
// record. It is the grid's vertical header, but keeps no section per row: it draws the rows in
// view from the grid's uniform row height, so a list of a million records costs it nothing.
// Clicking a row selects that record; dragging the lower edge of a row changes the height of
// every row.
class RecordSelector : public QHeaderView {
    Q_OBJECT
public:
    explicit RecordSelector(ScheduleGrid& grid);

    // The rows come from the grid, never from sections of a model of its own.
    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The row whose lower edge lies under `y`, or -1.
    int rowEdgeAt(int y) const;

    ScheduleGrid& grid_;
    // While the user drags a row's edge: where the drag began and the height then.
    int dragStartY_ = -1;
    int dragStartHeight_ = 0;
};
