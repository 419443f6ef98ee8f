#pragma once

#include "ui/ProgramWindow.h"

#include <array>

class QCalendarWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace store {
class DataConnection;
}
namespace ui {
class MonthMarks;
class BoundComboBox;
class BoundLabel;
class BoundLineEdit;
class BoundTextEdit;
} // namespace ui

// The entry window: shows one schedule record at a time and lets the user write and edit its
// date, title, search keys and text, step through the records, save, cancel, add and delete.
// Every edit reaches the table through the record connection Data1, which stores the bound
// fields when it saves or moves off a record.
class S_WRITE : public ui::ProgramWindow {
    Q_OBJECT

public:
    S_WRITE();

    // Fills the three drop-down lists again with the values the table holds now.
    void SQL_SET();

    // Activation: an empty window gets a first record dated today, then the text box gets the
    // focus (storing pending edits).
    void activated() override;
    // Entries were written into the book from outside this window (an import): the lists and
    // the calendar's marks are read again and the new records join the end of the cursor;
    // the record shown and its pending edits stay.
    void bookChanged();

    std::array<QLabel*, 6> Label2{}; // captions of the rows: ID, date, title, keys, text
    ui::BoundLabel* Label1;          // the record's ID
    ui::BoundComboBox* DBCombo3;     // title, list of the titles in use
    ui::BoundComboBox* DBCombo4;     // first search key, list of the first keys in use
    ui::BoundComboBox* DBCombo2;     // second search key, list of the second keys in use
    ui::BoundTextEdit* Text2;        // the schedule text
    QCheckBox* Check1;               // a calendar pick writes the date while ticked
    QCalendarWidget* Calendar1;      // picks a date
    QPushButton* Command1;           // "今日を表示": the calendar shows today
    ui::BoundLineEdit* Text1;        // hidden: the record's date as short date text
    QLineEdit* Text3;                // the date shown in long form; takes a typed date
    QToolButton* Command3;           // first record
    QToolButton* Command4;           // previous record
    QToolButton* Command5;           // next record
    QToolButton* Command6;           // last record
    QPushButton* Command7;           // save
    QPushButton* Command8;           // cancel the edits
    QPushButton* Command9;           // add a record
    QPushButton* Command10;          // delete the record
    QPushButton* Command2;           // help
    QPushButton* Command11;          // close the window

    store::DataConnection* Data1; // the records shown; every bound field
    store::DataConnection* Data2; // list of the titles
    store::DataConnection* Data3; // list of the first keys
    store::DataConnection* Data4; // list of the second keys

protected:
    // Unload: writes the bound fields into the current record.
    void unload() override;

private:
    void buildControls();
    void load();

    // Adds a record dated today and makes it current; true when every step ran.
    bool RECORD_ADD();

    // Commits by re-seating, run when Text2 or Text3 gains the focus.
    void commitText2();
    void commitText3();
    // Gives the focus to Text2 and runs its commit, as the user entering it would.
    void giveFocusToText2();

    // The date rules.
    void mirrorDate();
    void writeText1(const QString& text);
    void writeText3(const QString& text);
    void text3EnterPressed();
    void text3Left();
    bool takeTypedDate();
    bool takeTypedDateOnLeaving();
    void calendarPicked();
    void showToday();

    // The record commands.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    void save();
    void cancel();
    void add();
    void remove();
    void help();
    void exit();

    // 1 while RECORD_ADD fills in a new record: the date box then does not follow Text1.
    int ADD_FLG = 0;
    // True while the program moves the focus itself and runs the commit on its own.
    bool programFocus_ = false;
    // The calendar's holidays and days with entries.
    ui::MonthMarks* calendarMarks_ = nullptr;
    // True once the user has typed into the date box, until the date is taken or the window
    // writes the box.
    bool dateTyped_ = false;
    // The last text of the date box refused as no date.
    QString refusedDate_;
};
