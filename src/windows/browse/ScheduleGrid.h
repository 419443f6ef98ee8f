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
class ScheduleGrid : public QTableView {
    Q_OBJECT
public:
    ScheduleGrid(store::DataConnection& data, QWidget* parent);

    // The column of the records a grid column shows ("ID", "日付", ...).
    QString dataField(int column) const;

signals:
    void headClick(int column);

protected:
    void changeEvent(QEvent* event) override;

private:
    void selectCurrentRecord();
    void rowEntered(const QModelIndex& current);

    store::DataConnection& data_;
    ScheduleGridModel* model_;
    // True while the grid itself follows the connection, so that it does not move it back.
    bool following_ = false;
};
