/*
 * Builds the schedule entry window. The constructor sets the title, the help context and the size,
 * creates the controls in focus order, binds them to four data connections, and then loads. Data1
 * carries the edited records and binds the ID, date, title, keys and text, while Data2 to Data4
 * fill the three combo lists. load() connects and opens all four using DB_PAS, DB_NAME and
 * EDIT_ID. activated() makes sure there is a record and focuses the text. unload() stores the
 * pending edits and, if only a pending date blocks the write, retries with the stored date.
 */
#include "windows/entry/S_WRITE.h"

#include "common/Globals.h"
#include "store/DataConnection.h"
#include "store/QueryCatalogue.h"
#include "store/ScheduleTable.h"
#include "ui/BoundWidgets.h"
#include "ui/Controls.h"
#include "ui/Failure.h"
#include "ui/MonthMarks.h"
#include "ui/Twips.h"
#include "windows/DropDownLists.h"
#include "windows/entry/FocusEntry.h"
#include "windows/entry/NavigationPictures.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width, int height) {
    return ui::place(new QPushButton(caption, parent), name, left, top, width, height);
}

// A button with its picture above its caption.
QToolButton* pictureButton(QWidget* parent, const char* name, const QString& caption,
                           const QIcon& picture, int left, int top, int width, int height) {
    auto* button = ui::place(new QToolButton(parent), name, left, top, width, height);
    button->setText(caption);
    button->setIcon(picture);
    // Matches the 16-unit pictures; their larger pixmaps serve screens at higher scales.
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // StrongFocus lets a click take the focus, as the push buttons do, so a click on a record
    // button first takes the focus out of the date box and runs its exit rule before the button
    // acts.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

S_WRITE::S_WRITE() {
    setWindowTitle(QStringLiteral("スケジュール記入"));
    ui::setTitleButtons(this, ui::TitleButtons::MinimizeAndClose);
    HelpContextID = 20;
    setClientSizeTwips(8652, 5892, Border::Sizable);
    buildControls();
    load();
}

void S_WRITE::buildControls() {
    QWidget* c = client();
    // Created in the order of the keyboard focus.
    Label2[0] = ui::place(new QLabel(QStringLiteral("ID"), c), "Label2", 120, 120, 732, 252);
    Label2[1] = ui::place(new QLabel(QStringLiteral("日付"), c), "Label2", 120, 480, 732, 252);
    Label2[2] = ui::place(new QLabel(QStringLiteral("タイトル"), c), "Label2", 120, 840, 732, 252);
    Label2[3] =
        ui::place(new QLabel(QStringLiteral("検索キー１"), c), "Label2", 120, 1200, 972, 252);
    Label2[4] =
        ui::place(new QLabel(QStringLiteral("検索キー２"), c), "Label2", 120, 1560, 972, 252);
    // Bound to the ID field like the editors, but as a label, so the ID can be shown and not
    // typed.
    Label1 = ui::place(new ui::BoundLabel(store::schedule::ID, c), "Label1", 1080, 120, 1452, 252);
    DBCombo3 = ui::place(new ui::BoundComboBox(store::schedule::TITLE, c), "DBCombo3", 1080, 840,
                         5172, 276);
    DBCombo4 = ui::place(new ui::BoundComboBox(store::schedule::KEY1, c), "DBCombo4", 1080, 1200,
                         3852, 276);
    DBCombo2 = ui::place(new ui::BoundComboBox(store::schedule::KEY2, c), "DBCombo2", 1080, 1560,
                         3852, 276);
    Text2 =
        ui::place(new ui::BoundTextEdit(store::schedule::TEXT, c), "Text2", 120, 2520, 8412, 2532);
    Check1 =
        ui::place(new QCheckBox(QStringLiteral("ｶﾚﾝﾀﾞｰ日付入力"), c), "Check1", 4680, 0, 1692, 252);
    Calendar1 = ui::place(new QCalendarWidget(c), "Calendar1", 6360, 0, 2172, 1932);
    Command1 = button(c, "Command1", QStringLiteral("今日を表示"), 6360, 2040, 1215, 375);
    Label2[5] =
        ui::place(new QLabel(QStringLiteral("スケジュール"), c), "Label2", 120, 2160, 1092, 252);
    Text1 =
        ui::place(new ui::BoundLineEdit(store::schedule::DATE, c), "Text1", 4320, 360, 1932, 264);
    // Text3 is unbound: the date reaches the record only through Text1, by the rules in the date
    // routines.
    Text3 = ui::place(new QLineEdit(c), "Text3", 1080, 480, 2532, 264);
    Command3 = pictureButton(c, "Command3", QStringLiteral("先頭"), entry::firstRecordPicture(),
                             720, 5160, 612, 612);
    Command4 = pictureButton(c, "Command4", QStringLiteral("前"), entry::previousRecordPicture(),
                             1320, 5160, 612, 612);
    Command5 = pictureButton(c, "Command5", QStringLiteral("次"), entry::nextRecordPicture(), 2160,
                             5160, 612, 612);
    Command6 = pictureButton(c, "Command6", QStringLiteral("最後"), entry::lastRecordPicture(),
                             2760, 5160, 612, 612);
    Command7 = button(c, "Command7", QStringLiteral("保存"), 3840, 5160, 612, 612);
    Command8 = button(c, "Command8", QStringLiteral("取消"), 4440, 5160, 612, 612);
    Command9 = button(c, "Command9", QStringLiteral("追加"), 5280, 5160, 612, 612);
    Command10 = button(c, "Command10", QStringLiteral("削除"), 5880, 5160, 612, 612);
    Command2 = button(c, "Command2", QStringLiteral("ヘルプ"), 6840, 5160, 732, 612);
    Command11 = button(c, "Command11", QStringLiteral("終了"), 7920, 5160, 612, 612);

    // The ID shows in a white box with a thin border, for display only.
    Label1->setAutoFillBackground(true);
    QPalette white = Label1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Label1->setPalette(white);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setLineWidth(1);

    ui::setUpScheduleTextBox(Text2);

    ui::setUpMonthCalendar(Calendar1);
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // A whole month fits the calendar's small place only in a smaller type.
    QFont calendarFont = Calendar1->font();
    calendarFont.setPixelSize(10);
    Calendar1->setFont(calendarFont);

    // The initial texts show until a record is loaded; they are not edits.
    Text1->setText(QStringLiteral("Text1"));
    Text1->setVisible(false);
    Text3->setText(QStringLiteral("Text3"));
    for (ui::BoundComboBox* combo : {DBCombo3, DBCombo4, DBCombo2})
        combo->setEditText(combo->objectName());
    for (store::BoundField* field :
         std::initializer_list<store::BoundField*>{Text1, Text2, DBCombo3, DBCombo4, DBCombo2})
        field->clearChanged();

    // Each connection is parented to the window and is destroyed with it.
    Data1 = new store::DataConnection(this);
    Data2 = new store::DataConnection(this);
    Data3 = new store::DataConnection(this);
    Data4 = new store::DataConnection(this);
    // Label1 is bound along with the editors so the shown ID follows every move of Data1.
    for (store::BoundField* field : std::initializer_list<store::BoundField*>{
             Label1, Text1, Text2, DBCombo3, DBCombo4, DBCombo2})
        Data1->bind(field);
    Data2->bindList(DBCombo3);
    Data3->bindList(DBCombo4);
    Data4->bindList(DBCombo2);
    // Whatever writes a record, a day may gain or lose its last entry.
    calendarMarks_ = new ui::MonthMarks(Calendar1, ui::entryDaysThrough(Data1));
    connect(Data1, &store::DataConnection::recordsWritten, calendarMarks_,
            &ui::MonthMarks::refresh);

    // The date rules.
    connect(Text1, &ui::BoundLineEdit::shown, this, &S_WRITE::mirrorDate);
    // Covers every change of the box's text, including changes the program makes, not only typing.
    connect(Text3, &QLineEdit::textChanged, this, [this] { ADD_FLG = 0; });
    // textEdited fires only for the user's own edits, so dateTyped_ records typing and not the
    // program's writes.
    connect(Text3, &QLineEdit::textEdited, this, [this] { dateTyped_ = true; });
    connect(Text3, &QLineEdit::returnPressed, this, &S_WRITE::text3EnterPressed);
    // clicked covers a single click on a day, and activated covers Enter or a double click.
    connect(Calendar1, &QCalendarWidget::clicked, this, &S_WRITE::calendarPicked);
    connect(Calendar1, &QCalendarWidget::activated, this, &S_WRITE::calendarPicked);
    connect(Command1, &QPushButton::clicked, this, &S_WRITE::showToday);

    // Entering the text boxes stores the pending edits.
    auto quiet = [this] { return programFocus_; };
    entry::onFocusEntry(
        Text2, [this] { commitText2(); }, quiet);
    entry::onFocusEntry(
        Text3, [this] { commitText3(); }, quiet);
    // Leaving the date box takes a typed date.
    entry::onFocusExit(
        Text3, [this] { text3Left(); }, quiet);

    // The record commands.
    connect(Command3, &QToolButton::clicked, this, &S_WRITE::moveFirst);
    connect(Command4, &QToolButton::clicked, this, &S_WRITE::movePrevious);
    connect(Command5, &QToolButton::clicked, this, &S_WRITE::moveNext);
    connect(Command6, &QToolButton::clicked, this, &S_WRITE::moveLast);
    connect(Command7, &QPushButton::clicked, this, &S_WRITE::save);
    connect(Command8, &QPushButton::clicked, this, &S_WRITE::cancel);
    connect(Command9, &QPushButton::clicked, this, &S_WRITE::add);
    connect(Command10, &QPushButton::clicked, this, &S_WRITE::remove);
    connect(Command2, &QPushButton::clicked, this, &S_WRITE::help);
    connect(Command11, &QPushButton::clicked, this, &S_WRITE::exit);
}

void S_WRITE::load() {
    ui::stopSilently([this] {
        // Each connection is given its connect string before its database name and its record
        // source.
        for (store::DataConnection* data : {Data1, Data2, Data3, Data4})
            data->setConnect(store::DATA_CONNECT(DB_PAS));
        Calendar1->setSelectedDate(QDate::currentDate());
        placeAtTwips(100, 100);
        for (store::DataConnection* data : {Data4, Data3, Data2, Data1})
            data->setDatabaseName(DB_NAME);
        // A positive EDIT_ID opens only that entry; zero or a negative value opens all entries.
        Data1->setRecordSource(EDIT_ID > 0 ? store::ENTRY_ONE_SQL(EDIT_ID)
                                           : store::ENTRY_ALL_SQL());
        // Data1's cursor is opened before the three lists are refilled.
        Data1->Refresh();
        for (const auto& refill : windows::listRefills(Data2, Data3, Data4))
            refill();
    });
    // Placed outside the block given to stopSilently.
    calendarMarks_->refresh();
}

void S_WRITE::bookChanged() {
    // The three refreshes go to tryEveryStep as separate steps.
    ui::tryEveryStep({
        [this] { SQL_SET(); },
        [this] { calendarMarks_->refresh(); },
        [this] { Data1->appendNewRecords(); },
    });
}

void S_WRITE::activated() {
    // When the ID label shows nothing, a record is added before the focus goes to the text.
    if (Label1->text().isEmpty())
        RECORD_ADD();
    // Takes any typed date first; the commit runs only if the focus gets to Text2.
    giveFocusToText2();
}

void S_WRITE::unload() {
    ui::tryEveryStep({
        // A date typed and not yet entered goes into the record with the other edits.
        [this] { takeTypedDateOnLeaving(); },
        [this] { ADD_FLG = 0; },
        [this] {
            try {
                Data1->UpdateRecord();
            } catch (const std::exception&) {
                // A pending date the table cannot take would take the title, keys and text
                // down with it: put the stored date back and keep the rest.
                if (!Text1->changed())
                    throw;
                // Loads the record's stored date back into Text1, so the retry writes the title,
                // keys and text with the date left as it was.
                Text1->show(Data1->Recordset.Fields(store::schedule::DATE));
                // If this second write also fails, its failure passes on to tryEveryStep.
                Data1->UpdateRecord();
            }
        },
    });
}
