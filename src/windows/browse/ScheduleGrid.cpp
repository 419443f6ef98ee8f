#include "windows/browse/ScheduleGrid.h"

#include "store/DataConnection.h"
#include "ui/Failure.h"
#include "ui/Twips.h"
#include "windows/browse/ScheduleGridModel.h"

#include <QEvent>
#include <QHeaderView>

namespace {
// Column widths in twips: wide enough for a Long Date and a few words of title; the last
// column takes what is left.
constexpr int COLUMN_WIDTHS[] = {540, 1500, 1380, 1020, 1020};
constexpr int RECORD_SELECTOR_WIDTH = 270;
} // namespace

ScheduleGrid::ScheduleGrid(store::DataConnection& data, QWidget* parent)
    : QTableView(parent), data_(data), model_(new ScheduleGridModel(data, this)) {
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
    columns->setStretchLastSection(true);
    for (int column = 0; column < model_->columnCount(); ++column)
        columns->resizeSection(column, ui::twips(COLUMN_WIDTHS[column]));
    connect(columns, &QHeaderView::sectionClicked, this, &ScheduleGrid::headClick);

    // The record selector: marks the current record; dragging its edges changes row heights.
    QHeaderView* selector = verticalHeader();
    selector->setSectionResizeMode(QHeaderView::Interactive);
    selector->setDefaultAlignment(Qt::AlignCenter);
    selector->setFixedWidth(ui::twips(RECORD_SELECTOR_WIDTH));
    selector->setHighlightSections(false);

    connect(model_, &QAbstractItemModel::modelReset, this, &ScheduleGrid::selectCurrentRecord);
    connect(&data_, &store::DataConnection::currentChanged, this,
            &ScheduleGrid::selectCurrentRecord);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ScheduleGrid::rowEntered);
}

void ScheduleGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Rows as high as a line of the grid's font, so that several records show at once.
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 1);
}

QString ScheduleGrid::dataField(int column) const {
    return ScheduleGridModel::dataField(column);
}

void ScheduleGrid::selectCurrentRecord() {
    following_ = true;
    const int row = data_.currentRow();
    if (row < 0) {
        selectionModel()->clear();
    } else {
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
