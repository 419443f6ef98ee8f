/*
 * Shows Data1's records in a table that keeps one uniform row height instead of per-row header
 * sections. Row positions, hit tests, scrolling, painting and selection are all worked out from
 * rowHeight_ and the vertical scroll bar, whose value counts whole rows. A RecordSelector is
 * installed as the vertical header and draws itself from the same geometry. The grid follows the
 * connection: a model reset or a currentChanged selects the connection's current row, and a row
 * the user enters is made current on the connection. following_ keeps these two paths from feeding
 * each other.
 */
#include "windows/browse/ScheduleGrid.h"

#include "store/DataConnection.h"
#include "ui/Failure.h"
#include "ui/Twips.h"
#include "windows/browse/RecordSelector.h"
#include "windows/browse/ScheduleGridModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
// In twips; ui::twips converts it to pixels.
constexpr int RECORD_SELECTOR_WIDTH = 270;
// The grid lines take the last pixel row and column of each cell.
constexpr int GRID_LINE = 1;

int floorDivide(int value, int divisor) {
    // Rounds toward minus infinity: floorDivide(-1, 20) is -1, not 0, so a point just above row 0
    // falls on row -1; floorDivide(-21, 20) is -2.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}
} // namespace

ScheduleGrid::ScheduleGrid(store::DataConnection& data, QWidget* parent)
    : QTableView(parent), data_(data), model_(new ScheduleGridModel(data, this)) {
    auto* selector = new RecordSelector(*this);
    selector->setFixedWidth(ui::twips(RECORD_SELECTOR_WIDTH));
    setVerticalHeader(selector);
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Tab leaves the grid for the next control instead of moving from cell to cell.
    setTabKeyNavigation(false);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #808080; }"));

    QHeaderView* columns = horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each column as wide as its field asks; the last column takes what is left.
    columns->setStretchLastSection(true);
    // Field widths are given in twips; the last section then stretches over what is left.
    for (int column = 0; column < model_->columnCount(); ++column)
        columns->resizeSection(column, ui::twips(ScheduleGridModel::field(column).gridWidth));
    // Header clicks go out as headClick(column), which the browse window uses to sort.
    connect(columns, &QHeaderView::sectionClicked, this, &ScheduleGrid::headClick);

    // The record selector has no sections to follow the marks; it is drawn again instead.
    auto redrawSelector = [selector] { selector->viewport()->update(); };
    connect(model_, &QAbstractItemModel::headerDataChanged, selector, redrawSelector);
    connect(model_, &QAbstractItemModel::modelReset, selector, redrawSelector);

    // The connection decides the current record: a reset or a change of its current row selects
    // that row here.
    connect(model_, &QAbstractItemModel::modelReset, this, &ScheduleGrid::selectCurrentRecord);
    connect(&data_, &store::DataConnection::currentChanged, this,
            &ScheduleGrid::selectCurrentRecord);
    // A move made by the user goes the other way, through rowEntered.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ScheduleGrid::rowEntered);
}

QString ScheduleGrid::dataField(int column) const {
    return ScheduleGridModel::dataField(column);
}

void ScheduleGrid::setUniformRowHeight(int height) {
    // A minimum of 1 keeps rowFromY and rowsInView from dividing by zero.
    rowHeight_ = qMax(1, height);
    // The scroll range depends on the row height, so it is worked out again before repainting.
    updateGeometries();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// Every row has the same height, so the row argument is ignored.
int ScheduleGrid::rowHeight(int) const {
    return rowHeight_;
}

int ScheduleGrid::rowViewportPosition(int row) const {
    // Example: with 20-pixel rows and an offset of 50, row 3 starts at 10.
    return row * rowHeight_ - verticalOffset();
}

int ScheduleGrid::rowAt(int y) const {
    const int row = rowFromY(y);
    // Unlike rowFromY, this gives -1 for points outside the records.
    return row >= 0 && row < model_->rowCount() ? row : -1;
}

int ScheduleGrid::rowFromY(int y) const {
    return floorDivide(y + verticalOffset(), rowHeight_);
}

int ScheduleGrid::topRow() const {
    // The scroll bar's value is a row number, not a pixel count.
    return verticalScrollBar()->value();
}

int ScheduleGrid::rowsInView() const {
    // Only whole rows count, with at least one: a 95-pixel viewport with 20-pixel rows gives 4.
    return qMax(1, viewport()->height() / rowHeight_);
}

QModelIndex ScheduleGrid::indexAt(const QPoint& point) const {
    const int row = rowAt(point.y());
    const int column = columnAt(point.x());
    return row >= 0 && column >= 0 ? model_->index(row, column) : QModelIndex();
}

QRect ScheduleGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_)
        return {};
    // The cell stops short of its last pixel row and column, where drawGridLines draws.
    return QRect(columnViewportPosition(index.column()), rowViewportPosition(index.row()),
                 columnWidth(index.column()) - GRID_LINE, rowHeight_ - GRID_LINE);
}

void ScheduleGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model_)
        return;
    // The scroll range may still be that of the previous list.
    updateGeometries();
    const int row = index.row();
    const int visible = rowsInView();
    QScrollBar* rows = verticalScrollBar();
    switch (hint) {
    case PositionAtTop:
        rows->setValue(row);
        break;
    case PositionAtBottom:
        // Example: with 4 rows in view, row 10 at the bottom puts row 7 at the top, showing rows 7
        // to 10.
        rows->setValue(row - visible + 1);
        break;
    case PositionAtCenter:
        rows->setValue(row - visible / 2);
        break;
    case EnsureVisible:
        // The view scrolls only when the row lies outside it, and then by as little as needed.
        if (row < topRow())
            rows->setValue(row);
        else if (row >= topRow() + visible)
            rows->setValue(row - visible + 1);
        break;
    }
    // Columns scroll one at a time, as the table's own.
    const int column = index.column();
    QScrollBar* columns = horizontalScrollBar();
    if (column < columns->value())
        columns->setValue(column);
    // The view steps right one column at a time until the column's right edge fits or the bar
    // reaches its maximum.
    while (columns->value() < column && columns->value() < columns->maximum() &&
           columnViewportPosition(column) + columnWidth(column) > viewport()->width())
        columns->setValue(columns->value() + 1);
}

void ScheduleGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Rows as high as a line of the grid's font, so that several records show at once.
    if (event->type() == QEvent::FontChange)
        setUniformRowHeight(fontMetrics().height() + 1);
}

void ScheduleGrid::paintEvent(QPaintEvent* event) {
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    // With no rows, nothing is painted, not even grid lines.
    if (rows == 0)
        return;
    const QRect area = event->rect();
    // rowFromY is not bounded by the model, so the rows are clamped into it.
    const int firstRow = std::clamp(rowFromY(area.top()), 0, rows - 1);
    const int lastRow = std::clamp(rowFromY(area.bottom()), 0, rows - 1);
    const QHeaderView* header = horizontalHeader();
    const int firstColumn = qMax(0, header->logicalIndexAt(area.left()));
    int lastColumn = header->logicalIndexAt(area.right());
    // When no column lies under the right edge, painting goes on to the last column.
    if (lastColumn < 0)
        lastColumn = columns - 1;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column)
            drawCell(painter, option, model_->index(row, column));
    }
    // The grid lines are drawn after the cells so that no cell covers them.
    drawGridLines(painter, firstRow, lastRow, lastColumn);
}

void ScheduleGrid::drawCell(QPainter& painter, QStyleOptionViewItem option,
                            const QModelIndex& index) {
    option.rect = visualRect(index);
    if (selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (option.state & QStyle::State_Enabled)
        option.palette.setCurrentColorGroup(QPalette::Normal);
    // The focus state is set only on the current cell, and only while the grid or its viewport has
    // focus.
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        option.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void ScheduleGrid::drawGridLines(QPainter& painter, int firstRow, int lastRow, int lastColumn) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const auto color = QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    painter.setPen(QPen(QColor::fromRgba(color), GRID_LINE, gridStyle()));
    // Horizontal lines end at the last painted column's right edge or at the viewport's edge,
    // whichever comes first.
    const int right =
        qMin(viewport()->width(), columnViewportPosition(lastColumn) + columnWidth(lastColumn)) -
        GRID_LINE;
    const int top = rowViewportPosition(firstRow);
    const int bottom = rowViewportPosition(lastRow) + rowHeight_ - GRID_LINE;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = rowViewportPosition(row) + rowHeight_ - GRID_LINE;
        painter.drawLine(0, y, right, y);
    }
    for (int column = 0; column <= lastColumn; ++column) {
        const int x = columnViewportPosition(column) + columnWidth(column) - GRID_LINE;
        painter.drawLine(x, top, x, bottom);
    }
}

void ScheduleGrid::updateGeometries() {
    // The top row is saved because the base call sets the range from per-row sections, which this
    // grid does not keep.
    const int top = topRow();
    QTableView::updateGeometries();
    // The table sizes its scroll range from per-row sections, which this grid does not keep.
    const int visible = rowsInView();
    QScrollBar* rows = verticalScrollBar();
    rows->setRange(0, qMax(0, model_->rowCount() - visible));
    rows->setPageStep(visible);
    rows->setSingleStep(1);
    // setValue clamps to the new range, so a shorter list pulls the top row back into range.
    rows->setValue(top);
}

void ScheduleGrid::scrollContentsBy(int dx, int dy) {
    if (dy != 0) {
        // A vertical scroll repaints the whole viewport and the record selector instead of
        // shifting pixels, because row offsets are computed here and not by the base class.
        viewport()->update();
        verticalHeader()->viewport()->update();
    }
    if (dx != 0)
        QTableView::scrollContentsBy(dx, 0);
}

int ScheduleGrid::verticalOffset() const {
    // Scrolled to the end, the last row stands on the bottom edge, as in the table itself.
    const QScrollBar* rows = verticalScrollBar();
    // Example: 10 rows of 20 pixels in a 90-pixel viewport give a maximum of 6; at value 6 the
    // offset is 110 instead of 120, so row 9 ends exactly at the bottom edge. When every row fits,
    // the maximum is 0 and the offset stays 0.
    if (rows->value() > 0 && rows->value() == rows->maximum())
        return qMax(0, model_->rowCount() * rowHeight_ - viewport()->height());
    return rows->value() * rowHeight_;
}

QModelIndex ScheduleGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    const QModelIndex current = currentIndex();
    if (rows == 0)
        return {};
    // With no current cell, any key movement starts at the first cell.
    if (!current.isValid())
        return model_->index(0, 0);
    int row = current.row();
    int column = current.column();
    const bool control = modifiers & Qt::ControlModifier;
    switch (action) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= rowsInView();
        break;
    case MovePageDown:
        row += rowsInView();
        break;
    case MoveHome:
        column = 0;
        // Home or End alone moves along the row; with Ctrl held it also goes to the first or last
        // row.
        row = control ? 0 : row;
        break;
    case MoveEnd:
        column = columns - 1;
        row = control ? rows - 1 : row;
        break;
    case MoveLeft:
    case MovePrevious:
        --column;
        break;
    case MoveRight:
    case MoveNext:
        ++column;
        break;
    }
    // Clamping keeps page moves and moves past either end on the first or last row or column.
    return model_->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1));
}

void ScheduleGrid::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    const QRect area = rect.normalized();
    // A rubber band is turned into whole rows across every column.
    const int first = std::clamp(rowFromY(area.top()), 0, rows - 1);
    const int last = std::clamp(rowFromY(area.bottom()), 0, rows - 1);
    selectionModel()->select(
        QItemSelection(model_->index(first, 0), model_->index(last, model_->columnCount() - 1)),
        flags);
}

QRegion ScheduleGrid::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        const QRect rows(
            QPoint(columnViewportPosition(range.left()), rowViewportPosition(range.top())),
            QPoint(columnViewportPosition(range.right()) + columnWidth(range.right()),
                   rowViewportPosition(range.bottom()) + rowHeight_));
        region += rows.intersected(viewport()->rect());
    }
    return region;
}

void ScheduleGrid::selectCurrentRecord() {
    // While this is set, the currentRowChanged caused by setCurrentIndex is not written back to
    // the connection.
    following_ = true;
    const int row = data_.currentRow();
    // With no current record on the connection, the grid shows no selection.
    if (row < 0) {
        selectionModel()->clear();
    } else {
        // The grid keeps the column the user was in and moves only the row.
        const QModelIndex index = model_->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        scrollTo(index);
    }
    following_ = false;
}

void ScheduleGrid::rowEntered(const QModelIndex& current) {
    if (following_ || !current.isValid())
        return;
    // A record that cannot be read stays where it was; the grid shows the connection's own.
    if (!ui::stopSilently([&] { data_.setCurrentRow(current.row()); }))
        selectCurrentRecord();
}
