// The entry window's date rules: the hidden Text1 carries the record's date as short date
// text, the date box Text3 shows it in long form and takes a typed date, and the calendar
// writes a picked date while Check1 is ticked.
#include "windows/entry/S_WRITE.h"

#include "store/Dates.h"
#include "ui/BoundWidgets.h"
#include "windows/entry/EntryMessages.h"
#include "windows/entry/FocusEntry.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

// The long form of a date text; an empty text stays empty, and a text that is no date is shown
// as it is.
QString longDateOf(const QString& text) {
    if (text.isEmpty())
        return text;
    const std::optional<QDate> day = store::dates::parse(text);
    return day ? store::dates::longText(*day) : text;
}

} // namespace

// Mirror rule: every load of Text1 and every write of the window into it shows the date in the
// date box, except while RECORD_ADD fills in a new record.
void S_WRITE::mirrorDate() {
    if (ADD_FLG != 1)
        writeText3(longDateOf(Text1->text()));
}

void S_WRITE::writeText1(const QString& text) {
    Text1->setText(text);
    mirrorDate();
}

// Typing rule: any write into the date box ends the add phase.
void S_WRITE::writeText3(const QString& text) {
    Text3->setText(text);
    ADD_FLG = 0;
    dateTyped_ = false;
}

// Makes the text of the date box the record's pending date, to be stored at the next save,
// move or commit. A text that is no date is refused at once, in words that name it, and stays
// selected in the date box for the user to mend; an empty text takes the date away.
bool S_WRITE::takeTypedDate() {
    const QString typed = Text3->text();
    if (!typed.trimmed().isEmpty() && !store::dates::parse(typed)) {
        refusedDate_ = typed;
        entry::showNotADateMessage(typed);
        Text3->selectAll();
        return false;
    }
    refusedDate_.clear();
    dateTyped_ = false;
    writeText1(typed.trimmed().isEmpty() ? QString() : typed);
    return true;
}

// Leaving the date box after typing into it takes the typed date as Enter does. A text once
// refused and left again unchanged is not asked about twice: the box shows the record's date
// again, so that what it shows is what will be stored.
bool S_WRITE::takeTypedDateOnLeaving() {
    if (!dateTyped_)
        return true;
    if (!refusedDate_.isNull() && Text3->text() == refusedDate_) {
        refusedDate_.clear();
        mirrorDate();
        return true;
    }
    return takeTypedDate();
}

// Enter in the date box: a date goes on to the title.
void S_WRITE::text3EnterPressed() {
    if (takeTypedDate())
        DBCombo3->setFocus(Qt::OtherFocusReason);
}

// Tab, a click elsewhere or a command button: a refused date keeps the focus in the date box,
// and the click that would have left it does nothing.
void S_WRITE::text3Left() {
    if (takeTypedDateOnLeaving())
        return;
    QScopedValueRollback quiet(programFocus_, true);
    entry::takeFocusBack(Text3);
    // Once the box has handled its loss of the focus, which takes the selection away.
    QMetaObject::invokeMethod(Text3, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void S_WRITE::calendarPicked() {
    const QDate picked = Calendar1->selectedDate();
    if (!Check1->isChecked() || !picked.isValid())
        return;
    writeText1(store::dates::shortText(picked));
}

// "今日を表示" only moves the calendar; it writes no date.
void S_WRITE::showToday() {
    Calendar1->setSelectedDate(QDate::currentDate());
    Calendar1->showToday();
}
