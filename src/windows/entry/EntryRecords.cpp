// The entry window's routines that store: refilling the lists, adding a record dated today,
// and the commits by re-seating when the text box or the date box is entered.
#include "windows/entry/S_WRITE.h"

#include "store/DataConnection.h"
#include "store/Dates.h"
#include "ui/BoundWidgets.h"
#include "ui/Failure.h"
#include "windows/DropDownLists.h"
#include "windows/entry/CommitByReseating.h"
#include "windows/entry/EntryMessages.h"

#include <QScopedValueRollback>

void S_WRITE::SQL_SET() {
    const auto refillLists = windows::listRefills(Data2, Data3, Data4);
    ui::tryEveryStep({refillLists[0], refillLists[1], refillLists[2]});
}

bool S_WRITE::RECORD_ADD() {
    return ui::stopWithMessage(
        [this] {
            ADD_FLG = 1;
            store::RecordCursor& records = Data1->Recordset;
            records.AddNew();
            records.Update();
            // The edits of the record that was current are stored into it.
            Data1->UpdateRecord();
            records.MoveLast();
            const QDate today = QDate::currentDate();
            writeText1(store::dates::shortText(today));
            writeText3(store::dates::longText(today));
            // Away and back: the new record's date is stored, and the new record is current.
            entry::commitByReseating(*Data1);
            giveFocusToText2();
        },
        [this] {
            // The date box follows the records again, lest a date entered into it later go
            // into a record it does not show.
            ADD_FLG = 0;
            entry::showAddMessage();
        });
}

void S_WRITE::commitText2() {
    ui::stopWithMessage([this] { entry::commitByReseating(*Data1); }, entry::showSaveMessage);
}

void S_WRITE::commitText3() {
    ui::stopWithMessage([this] { entry::commitByReseating(*Data1); }, entry::showDateBoxMessage);
}

void S_WRITE::giveFocusToText2() {
    // Leaving the date box by the program's hand takes a typed date as the user's would; a
    // refused one keeps the focus there, and nothing is stored over it.
    if (!takeTypedDateOnLeaving())
        return;
    {
        // The focus may already be there, or the window not yet active: the commit runs here,
        // once, whatever focus events come of it.
        QScopedValueRollback quiet(programFocus_, true);
        Text2->setFocus(Qt::OtherFocusReason);
    }
    commitText2();
}
