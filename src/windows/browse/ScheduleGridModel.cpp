/*
 * Presents a data connection's cursor to a Qt view as a flat, read-only table. The row count comes
 * from the connection, the columns from the schedule table's grid fields, and each display cell is
 * fetched by row and field column only when it is asked for. Two connection signals keep the model
 * in step: a cursor reset resets the whole model, and a change of current record refreshes only
 * the vertical headers of the old and new marked rows. markedRow_ holds the connection's current
 * row as the model last saw it.
 */
#include "windows/browse/ScheduleGridModel.h"

#include "store/DataConnection.h"
#include "store/Dates.h"
#include "store/ScheduleTable.h"

namespace {
// What the record selector shows beside the current record.
const QString CURRENT_MARK = QStringLiteral("▶");
} // namespace

ScheduleGridModel::ScheduleGridModel(store::DataConnection& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data), markedRow_(data.currentRow()) {
    connect(&data_, &store::DataConnection::cursorReset, this, &ScheduleGridModel::cursorReset);
    connect(&data_, &store::DataConnection::currentChanged, this,
            &ScheduleGridModel::currentChanged);
}

QString ScheduleGridModel::dataField(int column) {
    return store::schedule::gridColumns().value(column);
}

const store::schedule::EntryField& ScheduleGridModel::field(int column) {
    return *store::schedule::gridFields().at(size_t(column));
}

int ScheduleGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : data_.rowCount();
}

int ScheduleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(store::schedule::gridFields().size());
}

QVariant ScheduleGridModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes and any with a valid parent, so field() below gets a column of this
    // table.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const store::schedule::EntryField& shown = field(index.column());
    if (role == Qt::TextAlignmentRole) {
        // Numbers are aligned on the right, everything else on the left.
        const Qt::Alignment horizontal =
            shown.kind == store::schedule::FieldKind::Id ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const QVariant value = data_.rowValue(index.row(), shown.column);
    if (value.isNull())
        return {};
    // Dates are shown in long form; every other value is shown through its string conversion.
    if (value.typeId() == QMetaType::QDate)
        return store::dates::longText(value.toDate());
    return value.toString();
}

QVariant ScheduleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return dataField(section);
    // Only the marked row's header shows the mark; every other row, and every row when markedRow_
    // is -1, gets an empty text.
    return section == markedRow_ ? CURRENT_MARK : QString();
}

Qt::ItemFlags ScheduleGridModel::flags(const QModelIndex& index) const {
    // The listed records are read-only: rows are selected, never edited.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ScheduleGridModel::cursorReset() {
    // The connection has already built its new cursor; the view reads everything anew.
    beginResetModel();
    markedRow_ = data_.currentRow();
    endResetModel();
}

void ScheduleGridModel::currentChanged() {
    // The old row is kept so its mark can be cleared as well as the new one drawn.
    const int previous = markedRow_;
    markedRow_ = data_.currentRow();
    for (int row : {previous, markedRow_}) {
        // Skips -1, when there is no current record, and any row past the end, such as an old row
        // after the cursor has shrunk.
        if (row >= 0 && row < rowCount())
            emit headerDataChanged(Qt::Vertical, row, row);
    }
}
