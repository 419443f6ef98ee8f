#pragma once

#include "store/ScheduleTable.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace store {
class DataConnection;
}

// The browse grid's rows: one per record of a data connection's cursor, in cursor order, with
// a column for each field the grid shows ("ID", "日付" as Long Date, "タイトル", "検索キー１",
// "検索キー２"), headed by its column name. A cell is
// read from the connection only when the view draws it, so a cursor of a million records lists
// as fast as one of ten. The current record carries the record selector's mark.
class ScheduleGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ScheduleGridModel(store::DataConnection& data, QObject* parent = nullptr);

    // The column a grid column shows (its header is the same name).
    static QString dataField(int column);
    // The field a grid column shows.
    static const store::schedule::EntryField& field(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void cursorReset();
    void currentChanged();

    store::DataConnection& data_;
    // The row whose record selector shows the current-record mark.
    int markedRow_ = -1;
};
