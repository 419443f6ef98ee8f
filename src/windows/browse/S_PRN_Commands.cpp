// The browse window's commands that list records and hand them on.
#include "windows/browse/S_PRN.h"

#include "common/Globals.h"
#include "store/DataConnection.h"
#include "ui/BoundWidgets.h"
#include "ui/Failure.h"
#include "ui/Keys.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/entry/S_WRITE.h"

#include <QCalendarWidget>
#include <QCheckBox>

void S_PRN::listAllRecords() {
    ui::readShowingFailure({[&] {
        SEARCH_SQL = {};
        Data1->setRecordSource(store::BROWSE_ALL_SQL());
        Data1->Refresh();
    }});
}

void S_PRN::showToday() {
    // Only the calendar moves; the list stays, whatever Check1 says.
    Calendar1->setSelectedDate(QDate::currentDate());
}

void S_PRN::dayPicked() {
    if (!Check1->isChecked())
        return;
    ui::stopSilently([&] {
        Data1->setRecordSource(store::DAY_SQL(Calendar1->selectedDate()));
        Data1->Refresh();
    });
}

void S_PRN::openInEntryWindow() {
    // With no current record reading the ID fails, and nothing else happens.
    ui::stopSilently([&] {
        EDIT_ID = Data1->Recordset.Fields(0).toLongLong();
        ui::showWindowNormal<S_WRITE>();
        RELOAD_FLG = 1;
    });
}

void S_PRN::openInEnlargedView() {
    ui::stopSilently([&] {
        KAKU_GREP* view = ui::loadWindow<KAKU_GREP>();
        view->Text1->setPlainText(Text1->toPlainText());
        view->setWindowTitle(QStringLiteral("拡大表示 ： 【タイトル】") + Text2->text());
        ui::showWindow<KAKU_GREP>();
    });
}

void S_PRN::help() {
    ui::sendF1();
}

void S_PRN::exit() {
    ui::unloadWindow<S_WRITE>();
    close();
    ui::unloadWindow<KAKU_GREP>();
    EDIT_ID = 0;
}
