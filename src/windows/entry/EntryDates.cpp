// The entry window's date rules: the hidden Text1 carries the record's date as short date
// text, the date box Text3 shows it in long form and takes a typed date, and the calendar
// writes a picked date while Check1 is ticked.
#include "windows/entry/S_WRITE.h"

#include "store/Dates.h"
#include "ui/BoundWidgets.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>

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
}

// Enter in the date box makes its text the record's pending date, unchecked: a text that is no
// date fails when the record is stored.
void S_WRITE::text3EnterPressed() {
    writeText1(Text3->text());
    DBCombo3->setFocus(Qt::OtherFocusReason);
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
