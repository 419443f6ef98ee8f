// The browse window's search and sort.
#include "windows/browse/S_PRN.h"

#include "store/DataConnection.h"
#include "ui/BoundWidgets.h"
#include "ui/Failure.h"
#include "windows/browse/ScheduleGrid.h"

void S_PRN::search() {
    ui::stopSilently([&] {
        // The boxes' texts exactly as shown; an empty box adds no condition.
        const store::Query condition = store::SEARCH_CONDITION(
            DBCombo1->currentText(), DBCombo4->currentText(), DBCombo2->currentText());
        if (condition.isEmpty())
            return;
        SEARCH_SQL = store::SEARCH_SQL(condition);
        Data1->setRecordSource(store::SEARCH_ORDERED_SQL(SEARCH_SQL));
        Data1->Refresh();
    });
}

void S_PRN::sort(int column) {
    // Lists the last search, or every record when there was none, ascending by the column.
    ui::stopSilently([&] {
        const QString field = DBGrid1->dataField(column);
        Data1->setRecordSource(SEARCH_SQL.isEmpty() ? store::SORT_ALL_SQL(field)
                                                    : store::SORT_SEARCH_SQL(SEARCH_SQL, field));
        Data1->Refresh();
    });
}
