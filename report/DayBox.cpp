/*
 * A line edit holding a report day, read with dates::parse and shown in long form with its
 * weekday. The trailing arrow opens a popup calendar. That calendar's MonthMarks asks for the days
 * that have entries, through a book that openBook_ opens the first time it is needed. Picking a
 * day sets the text and emits editingFinished, as typing does.
 */
#include "DayBox.h"

#include "store/Database.h"
#include "store/Dates.h"
#include "store/ScheduleTable.h"
#include "ui/MonthMarks.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

namespace report {

DayBox::DayBox(const QDate& day, BookOpener openBook, QWidget* parent)
    : QLineEdit(parent), openBook_(std::move(openBook)) {
    setDay(day);
    QAction* pick =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setToolTip(QStringLiteral("カレンダーから選ぶ"));
    connect(pick, &QAction::triggered, this, &DayBox::showCalendar);
    // Text that reads as a day is rewritten in long form; text that does not stays as typed.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const std::optional<QDate> typed = this->day())
            setDay(*typed);
    });
    // Wide enough for the longest long form: 0000年00月00日（日）.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000年00月00日（日）")) + 40);
}

std::optional<QDate> DayBox::day() const {
    return store::dates::parse(text());
}

void DayBox::setDay(const QDate& day) {
    setText(store::dates::longTextWithWeekday(day));
}

void DayBox::showCalendar() {
    auto* calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // Falls back to today when the text reads as no day.
    calendar->setSelectedDate(day().value_or(QDate::currentDate()));
    // The book opens at the first month shown and closes with the calendar.
    auto book = std::make_shared<std::unique_ptr<store::Database>>();
    new ui::MonthMarks(calendar, [this, book](const QDate& first, const QDate& last) {
        if (!*book)
            *book = openBook_();
        return store::schedule::daysWithEntries(**book, first, last);
    });
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& picked) {
        setDay(picked);
        calendar->close();
        // Listeners then treat a pick like a finished edit; the handler above rewrites the same
        // day again.
        emit editingFinished();
    });
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
}

} // namespace report
