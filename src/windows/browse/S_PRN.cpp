/*
 * Builds the browse window and runs its load sequence. It creates four connections: Data1 is
 * read-only and feeds the grid, text and calendar marks, while Data2 to Data4 each give one search
 * box its shown value and its list. Then it places and binds the controls, sets the tab order and
 * wires the commands. The constructor points every connection at DB_NAME with the password from
 * DB_PAS, selects today, lists today's records and fills the lists. A failing step there is passed
 * over, and the first failure is shown. activated and bookChanged read the lists and marks again
 * without a word on failure, and unload also unloads the entry window and the enlarged view.
 */
#include "windows/browse/S_PRN.h"

#include "common/Globals.h"
#include "store/DataConnection.h"
#include "store/ScheduleTable.h"
#include "ui/BoundWidgets.h"
#include "ui/Controls.h"
#include "ui/Failure.h"
#include "ui/JapaneseFonts.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/DropDownLists.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/browse/ScheduleGrid.h"
#include "windows/entry/S_WRITE.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// "ＭＳ Ｐゴシック" where it is installed, otherwise a Japanese font of the same kind.
QFont msPGothic(int points) {
    QFont font;
    font.setFamilies(ui::proportionalGothicFamilies());
    font.setPointSize(points);
    return font;
}

// A connection as the window creates it, before the load sequence gives it its settings.
store::DataConnection* designTimeConnection(QObject* window, bool readOnly) {
    auto* data = new store::DataConnection(window);
    // These values hold only until the load sequence in the constructor sets DATA_CONNECT(DB_PAS)
    // and DB_NAME.
    data->setDatabaseName(QStringLiteral("KDATA.mdb"));
    data->setConnect(QStringLiteral("Access"));
    data->setRecordSource(store::schedule::TABLE);
    data->setReadOnly(readOnly);
    return data;
}

} // namespace

S_PRN::S_PRN() {
    setWindowTitle(QStringLiteral("スケジュール表示／修正"));
    // Sizable, with a minimize button and no maximize button.
    ui::setTitleButtons(this, ui::TitleButtons::MinimizeAndClose);
    setClientSizeTwips(8652, 6084, Border::Sizable);
    HelpContextID = 20;

    // Data1 is created read-only because it only lists records for the grid.
    Data1 = designTimeConnection(this, true);
    Data2 = designTimeConnection(this, false);
    Data3 = designTimeConnection(this, false);
    Data4 = designTimeConnection(this, false);
    // The connections must exist first: the grid is built on *Data1, the calendar marks read
    // through Data1, and bindConnections needs the controls that buildControls creates.
    buildControls();
    bindConnections();
    setFocusOrder();
    connectCommands();

    // The load sequence.
    FIRST_FLG = 1;
    for (store::DataConnection* data : {Data1, Data2, Data3, Data4})
        data->setConnect(store::DATA_CONNECT(DB_PAS));
    placeAtTwips(100, 100);
    for (store::DataConnection* data : {Data4, Data3, Data2, Data1})
        data->setDatabaseName(DB_NAME);
    // With no search yet, a click on a column header sorts every record.
    SEARCH_SQL = {};
    const QDate today = QDate::currentDate();
    Calendar1->setSelectedDate(today);
    const auto refillLists = windows::listRefills(Data2, Data3, Data4);
    // Each step runs even when an earlier one throws; only the first failure is shown, and the
    // window stays open with whatever was read.
    ui::readShowingFailure({
        [&] {
            Data1->setRecordSource(store::DAY_SQL(today));
            Data1->Refresh();
        },
        refillLists[0],
        refillLists[1],
        refillLists[2],
    });
    calendarMarks_->refresh();
}

void S_PRN::buildControls() {
    QWidget* area = client();
    const QFont boxFont = msPGothic(9);
    Label3 = ui::place(new QLabel(QStringLiteral("タイトル"), area), "Label3", 120, 240, 1212, 252);
    Label4 =
        ui::place(new QLabel(QStringLiteral("検索キー１"), area), "Label4", 120, 600, 1212, 252);
    Label5 =
        ui::place(new QLabel(QStringLiteral("検索キー２"), area), "Label5", 120, 960, 1212, 252);
    DBCombo1 = ui::place(new ui::BoundComboBox(store::schedule::TITLE, area), "DBCombo1", 1200, 240,
                         5052, 276);
    DBCombo4 = ui::place(new ui::BoundComboBox(store::schedule::KEY1, area), "DBCombo4", 1200, 600,
                         3852, 276);
    DBCombo2 = ui::place(new ui::BoundComboBox(store::schedule::KEY2, area), "DBCombo2", 1200, 960,
                         3852, 276);
    // The grid takes Data1 by reference, so Data1 must already exist here.
    DBGrid1 = ui::place(new ScheduleGrid(*Data1, area), "DBGrid1", 120, 1320, 6132, 1452);
    Text1 = ui::place(new ui::BoundTextEdit(store::schedule::TEXT, area), "Text1", 120, 3360, 8412,
                      2172);
    Calendar1 = ui::place(new QCalendarWidget(area), "Calendar1", 6360, 120, 2172, 1932);
    Check1 = ui::place(new QCheckBox(QStringLiteral("ｶﾚﾝﾀﾞｰ日付表示"), area), "Check1", 6960, 2040,
                       1692, 252);
    Command6 = ui::place(new QPushButton(QStringLiteral("今日を表示"), area), "Command6", 7200,
                         2400, 1332, 372);
    Command5 = ui::place(new QPushButton(QStringLiteral("全データ表示"), area), "Command5", 5760,
                         2880, 1332, 372);
    Command1 = ui::place(new QPushButton(QStringLiteral("検索開始"), area), "Command1", 7200, 2880,
                         1332, 372);
    Label1 = ui::place(new QLabel(QStringLiteral("検　索　結　果"), area), "Label1", 120, 3000,
                       1692, 252);
    Command9 = ui::place(new QPushButton(QStringLiteral("拡大表示"), area), "Command9", 2400, 5640,
                         1332, 372);
    Command2 = ui::place(new QPushButton(QStringLiteral("スケジュール帳修正"), area), "Command2",
                         3840, 5640, 1812, 372);
    Command4 = ui::place(new QPushButton(QStringLiteral("ヘルプ"), area), "Command4", 5760, 5640,
                         1332, 372);
    Command3 =
        ui::place(new QPushButton(QStringLiteral("終了"), area), "Command3", 7200, 5640, 1332, 372);
    // Bound to the title column and kept hidden: openInEnlargedView reads it to build the view's
    // window title.
    Text2 = ui::place(new ui::BoundLineEdit(store::schedule::TITLE, area), "Text2", 3000, 3000,
                      1572, 264);

    for (QWidget* box : {DBCombo1, DBCombo4, DBCombo2})
        box->setFont(boxFont);
    DBGrid1->setFont(boxFont);
    Label1->setFont(msPGothic(12));
    ui::setUpScheduleTextBox(Text1);
    Calendar1->setFont(msPGothic(8));
    ui::setUpMonthCalendar(Calendar1);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // The marks learn which days have entries through Data1.
    calendarMarks_ = new ui::MonthMarks(Calendar1, ui::entryDaysThrough(Data1));
    Text2->setVisible(false);
}

void S_PRN::bindConnections() {
    Data1->bind(Text1);
    Data1->bind(Text2);
    // Each search box shows and lists the same column of its own list source.
    Data2->bind(DBCombo1);
    // The same connection gives the box both its shown text and its drop-down list.
    Data2->bindList(DBCombo1);
    Data3->bind(DBCombo4);
    Data3->bindList(DBCombo4);
    Data4->bind(DBCombo2);
    Data4->bindList(DBCombo2);
}

void S_PRN::setFocusOrder() {
    // The labels come first in the order but never take the focus.
    QWidget* const order[] = {DBCombo1,  DBCombo4, DBCombo2, DBGrid1,  Text1,
                              Calendar1, Check1,   Command6, Command5, Command1,
                              Command9,  Command2, Command4, Command3, Text2};
    // Each call links one control to the next: 15 controls give 14 links, ending at the hidden
    // Text2.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void S_PRN::connectCommands() {
    connect(Command5, &QPushButton::clicked, this, &S_PRN::listAllRecords);
    connect(Command6, &QPushButton::clicked, this, &S_PRN::showToday);
    // Both a click and an activation of a day list that day when Check1 is ticked.
    connect(Calendar1, &QCalendarWidget::clicked, this, &S_PRN::dayPicked);
    connect(Calendar1, &QCalendarWidget::activated, this, &S_PRN::dayPicked);
    connect(Command2, &QPushButton::clicked, this, &S_PRN::openInEntryWindow);
    connect(Command9, &QPushButton::clicked, this, &S_PRN::openInEnlargedView);
    connect(Command4, &QPushButton::clicked, this, &S_PRN::help);
    connect(Command3, &QPushButton::clicked, this, &S_PRN::exit);
    connect(Command1, &QPushButton::clicked, this, &S_PRN::search);
    // A header click sorts the listing by the clicked column.
    connect(DBGrid1, &ScheduleGrid::headClick, this, &S_PRN::sort);
}

void S_PRN::refreshSearchLists() {
    // A refresh shows the first value of each list; what the user typed into the search boxes
    // is put back, so that "検索開始" still looks for it.
    const QString typed[] = {DBCombo1->currentText(), DBCombo4->currentText(),
                             DBCombo2->currentText()};
    // Every step is tried; a failing one is passed over without a word.
    const auto refillLists = windows::listRefills(Data2, Data3, Data4);
    // Unlike readShowingFailure, tryEveryStep passes over failures without showing them.
    ui::tryEveryStep({
        refillLists[0],
        refillLists[1],
        refillLists[2],
        [&] {
            DBCombo1->setEditText(typed[0]);
            DBCombo4->setEditText(typed[1]);
            DBCombo2->setEditText(typed[2]);
        },
    });
}

// Refreshes the search lists, the calendar marks and the listing in turn; each step is tried even
// when an earlier one fails.
void S_PRN::bookChanged() {
    ui::tryEveryStep({
        [&] { refreshSearchLists(); },
        [&] { calendarMarks_->refresh(); },
        // The listing the grid shows runs again and takes in the new records.
        [&] { Data1->Refresh(); },
    });
}

void S_PRN::activated() {
    // Every step is tried; a failing one is passed over without a word.
    ui::tryEveryStep({
        [&] { refreshSearchLists(); },
        [&] {
            // This step runs after refreshSearchLists, so on the first activation the restored
            // texts are replaced with empty boxes.
            if (FIRST_FLG == 1) {
                FIRST_FLG = 0;
                for (ui::BoundComboBox* box : {DBCombo1, DBCombo4, DBCombo2})
                    box->setEditText(QString());
            }
        },
        // The entry window may have written records since.
        [&] { calendarMarks_->refresh(); },
        [&] {
            // openInEntryWindow sets the flag; because it is static, a window loaded again also
            // lists every record on its first activation.
            if (RELOAD_FLG == 1) {
                RELOAD_FLG = 0;
                Data1->setRecordSource(store::BROWSE_ALL_SQL());
                Data1->Refresh();
            }
        },
    });
}

void S_PRN::unload() {
    // Each step is tried on its own, so EDIT_ID is cleared even when unloading a window fails.
    ui::tryEveryStep({
        [] { ui::unloadWindow<S_WRITE>(); },
        [] { ui::unloadWindow<KAKU_GREP>(); },
        [] { EDIT_ID = 0; },
    });
}
