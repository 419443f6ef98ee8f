// The entry window's buttons along its bottom edge: four moves, save, cancel, add, delete, help
// and exit. Each move stores the edits of the record it leaves.
#include "windows/entry/S_WRITE.h"

#include "store/DataConnection.h"
#include "ui/Failure.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "windows/entry/EntryMessages.h"

void S_WRITE::moveFirst() {
    if (ui::stopSilently([this] { Data1->Recordset.MoveFirst(); }))
        SQL_SET();
}

// "前" on the first record stays there.
void S_WRITE::movePrevious() {
    const bool moved = ui::stopSilently([this] {
        Data1->Recordset.MovePrevious();
        if (Data1->Recordset.AtBOF())
            Data1->Recordset.MoveFirst();
    });
    if (moved)
        SQL_SET();
}

// "次" on the last record stays there.
void S_WRITE::moveNext() {
    const bool moved = ui::stopSilently([this] {
        Data1->Recordset.MoveNext();
        if (Data1->Recordset.AtEOF())
            Data1->Recordset.MoveLast();
    });
    if (moved)
        SQL_SET();
}

void S_WRITE::moveLast() {
    if (ui::stopSilently([this] { Data1->Recordset.MoveLast(); }))
        SQL_SET();
}

// The edits stay in the fields when the write fails.
void S_WRITE::save() {
    if (ui::stopWithMessage([this] { Data1->UpdateRecord(); }, entry::showSaveMessage))
        SQL_SET();
}

// With no current record there is nothing to reload, and nothing happens.
void S_WRITE::cancel() {
    ui::stopSilently([this] { Data1->UpdateControls(); });
}

void S_WRITE::add() {
    if (RECORD_ADD())
        SQL_SET();
}

void S_WRITE::remove() {
    const auto answer = ui::messageBox(QMessageBox::Question, ui::CHOICE_TITLE,
                                       QStringLiteral("データを削除しますか？"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return;
    const bool deleted = ui::stopSilently([this] {
        store::RecordCursor& records = Data1->Recordset;
        records.Delete();
        records.MoveNext();
        if (records.AtEOF())
            records.MoveLast();
        Data1->UpdateRecord();
    });
    if (deleted)
        SQL_SET();
}

void S_WRITE::help() {
    ui::sendF1();
}

void S_WRITE::exit() {
    close();
}
