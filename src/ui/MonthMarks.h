#pragma once

#include <QDate>
#include <QObject>
#include <QSet>
#include <functional>

class QCalendarWidget;

namespace store {
class DataConnection;
}

namespace ui {

// Shows on a month calendar, at a glance, the days the Japanese way: Sundays and public
// holidays in red, Saturdays in blue, days that hold an entry in bold, and a holiday's name
// as its day's tooltip. The shown month's marks are read again whenever the calendar turns to
// another month and whenever refresh() is called after the book changed.
class MonthMarks : public QObject {
    Q_OBJECT

public:
    // Reads which days from `first` to `last` hold an entry. It may throw: the days are then
    // shown without entry marks.
    using EntryDays = std::function<QSet<QDate>(const QDate& first, const QDate& last)>;

    // The marks belong to the calendar and go with it.
    MonthMarks(QCalendarWidget* calendar, EntryDays entryDays);

    void refresh();

private:
    QCalendarWidget* calendar_;
    EntryDays entryDays_;
};

// Reads the days that hold an entry through a window's data connection, from the whole table
// whatever records the connection selects; no days while it is not open.
MonthMarks::EntryDays entryDaysThrough(store::DataConnection* data);

} // namespace ui
