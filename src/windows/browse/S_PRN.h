#pragma once

#include "store/DataConnection.h"
#include "store/QueryCatalogue.h"
#include "ui/BoundWidgets.h"
#include "ui/MonthMarks.h"
#include "ui/ProgramWindow.h"
#include "windows/browse/ScheduleGrid.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

// The browse window: the user reads the schedule book in a grid, lists one day, every record
// or the records of a search, sorts by any column, and hands a record to the entry window or
// its text to the enlarged view. It never changes a record.
class S_PRN : public ui::ProgramWindow {
    Q_OBJECT

public:
    S_PRN();

    void activated() override;
    // Entries were written into the book from outside this window (an import): the search
    // lists, the calendar's marks and the grid's listing are read again.
    void bookChanged();

    QLabel* Label3;              // caption "タイトル"
    QLabel* Label4;              // caption "検索キー１"
    QLabel* Label5;              // caption "検索キー２"
    ui::BoundComboBox* DBCombo1; // search value for the title
    ui::BoundComboBox* DBCombo4; // search value for the first key
    ui::BoundComboBox* DBCombo2; // search value for the second key
    ScheduleGrid* DBGrid1;       // the listed records
    ui::BoundTextEdit* Text1;    // schedule text of the current record
    QCalendarWidget* Calendar1;  // the day the day filter lists
    QCheckBox* Check1; // "ｶﾚﾝﾀﾞｰ日付表示": a picked day is listed only when ticked
    QPushButton* Command6;    // "今日を表示"
    QPushButton* Command5;    // "全データ表示"
    QPushButton* Command1;    // "検索開始"
    QLabel* Label1;           // "検　索　結　果"
    QPushButton* Command9;    // "拡大表示"
    QPushButton* Command2;    // "スケジュール帳修正"
    QPushButton* Command4;    // "ヘルプ"
    QPushButton* Command3;    // "終了"
    ui::BoundLineEdit* Text2; // hidden: title of the current record, for the enlarged view

    store::DataConnection* Data1; // the listed records (read-only)
    store::DataConnection* Data2; // list and text of the title box
    store::DataConnection* Data3; // list and text of the first key box
    store::DataConnection* Data4; // list and text of the second key box

    // The statement of the last search, without ordering; empty when there is none.
    store::Query SEARCH_SQL;
    // 1 from loading until the first activation has emptied the search boxes.
    int FIRST_FLG = 0;
    // 1 from "スケジュール帳修正" until the next activation, which then lists every record.
    // It belongs to the window but outlives a load: a window loaded again still sees it.
    static inline int RELOAD_FLG = 0;

protected:
    void unload() override;

private:
    void refreshSearchLists();
    void buildControls();
    void bindConnections();
    void setFocusOrder();
    void connectCommands();

    // Commands.
    void listAllRecords();
    void showToday();
    void dayPicked();
    void openInEntryWindow();
    void openInEnlargedView();
    void help();
    void exit();
    void search();
    void sort(int column);

    // The calendar's holidays and days with entries.
    ui::MonthMarks* calendarMarks_ = nullptr;
};
