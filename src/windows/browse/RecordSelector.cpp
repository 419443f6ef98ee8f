/*
 * Draws the grid's vertical header and handles its mouse input from the grid's own row geometry
 * rather than from header sections, so the setters for a model and a selection model are made to
 * do nothing. Painting lays one raised header cell over each row in view, at the grid's row
 * height, and fills the rest of the strip as empty header. A left press near a row's lower edge
 * starts a height drag. Each move during the drag sets one new height for every row through
 * ScheduleGrid::setUniformRowHeight, and release ends the drag.
 */
#include "windows/browse/RecordSelector.h"

#include "windows/browse/ScheduleGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace {
// How close to a row's lower edge a press grabs the edge instead of selecting the row.
constexpr int EDGE_GRIP = 3;
constexpr int MINIMUM_ROW_HEIGHT = 4;
} // namespace

RecordSelector::RecordSelector(ScheduleGrid& grid) : QHeaderView(Qt::Vertical, &grid), grid_(grid) {
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

// Ignoring the model keeps the header from building one section per record.
void RecordSelector::setModel(QAbstractItemModel*) {}

void RecordSelector::setSelectionModel(QItemSelectionModel*) {}

void RecordSelector::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QAbstractItemModel* model = grid_.model();
    const int height = grid_.rowHeight(0);
    const int rows = model ? model->rowCount() : 0;
    int bottom = 0;
    // Rows are drawn from the one under the dirty rectangle's top, and drawing stops at the first
    // row that starts below it.
    for (int row = qMax(0, grid_.rowAt(event->rect().top())); row >= 0 && row < rows; ++row) {
        const int top = grid_.rowViewportPosition(row);
        if (top > event->rect().bottom())
            break;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(0, top, viewport()->width(), height);
        option.section = row;
        option.position = row == 0 ? QStyleOptionHeader::Beginning : QStyleOptionHeader::Middle;
        option.state |= QStyle::State_Raised;
        option.textAlignment = Qt::AlignCenter;
        option.text = model->headerData(row, Qt::Vertical).toString();
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        bottom = top + height;
    }
    // The strip below the last drawn row is filled as empty header; with no rows, bottom stays 0
    // and the whole strip is filled.
    if (bottom < viewport()->height()) {
        QStyleOption option;
        option.initFrom(this);
        option.rect = QRect(0, bottom, viewport()->width(), viewport()->height() - bottom);
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, this);
    }
}

int RecordSelector::rowEdgeAt(int y) const {
    // The row just above `y` is the one whose edge may be near.
    const int row = grid_.rowAt(y - EDGE_GRIP);
    if (row < 0)
        return -1;
    const int edge = grid_.rowViewportPosition(row) + grid_.rowHeight(row);
    return qAbs(y - edge) <= EDGE_GRIP ? row : -1;
}

void RecordSelector::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int y = event->position().toPoint().y();
    if (rowEdgeAt(y) >= 0) {
        dragStartY_ = y;
        // Row 0's height stands for every row, since all rows share one height.
        dragStartHeight_ = grid_.rowHeight(0);
        return;
    }
    const int row = grid_.rowAt(y);
    if (row >= 0)
        grid_.selectRow(row);
}

void RecordSelector::mouseMoveEvent(QMouseEvent* event) {
    const int y = event->position().toPoint().y();
    if (dragStartY_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        // Example: a drag that began at y=40 with height 20 gives 10 at y=30; at y=20 it gives 0,
        // which is raised to the 4-pixel minimum.
        grid_.setUniformRowHeight(qMax(MINIMUM_ROW_HEIGHT, dragStartHeight_ + y - dragStartY_));
        return;
    }
    viewport()->setCursor(rowEdgeAt(y) >= 0 ? Qt::SplitVCursor : Qt::ArrowCursor);
}

void RecordSelector::mouseReleaseEvent(QMouseEvent*) {
    // With the drag ended, later moves only switch the cursor.
    dragStartY_ = -1;
}

void RecordSelector::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is handled as one more press, so it selects the row or starts an edge drag
    // instead of doing the header's default.
    mousePressEvent(event);
}
