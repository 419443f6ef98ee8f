/*
 * Colours a calendar's month: Saturdays blue and Sundays red, holidays red with their name as tool
 * tip, and days with entries bold. It refreshes on construction and on each page change, asking
 * the given EntryDays function for the shown month's days; entryDaysThrough builds that function
 * from a data connection.
 */
#include "ui/MonthMarks.h"

#include "store/DataConnection.h"
#include "store/Holidays.h"
#include "store/ScheduleTable.h"
#include "ui/Failure.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

namespace ui {

namespace {

QTextCharFormat inColour(Qt::GlobalColor colour) {
    QTextCharFormat format;
    format.setForeground(QColor(colour));
    return format;
}

} // namespace

MonthMarks::MonthMarks(QCalendarWidget* calendar, EntryDays entryDays)
    : QObject(calendar), calendar_(calendar), entryDays_(std::move(entryDays)) {
    calendar->setWeekdayTextFormat(Qt::Saturday, inColour(Qt::blue));
    calendar->setWeekdayTextFormat(Qt::Sunday, inColour(Qt::red));
    connect(calendar, &QCalendarWidget::currentPageChanged, this, &MonthMarks::refresh);
    refresh();
}

void MonthMarks::refresh() {
    const QDate first(calendar_->yearShown(), calendar_->monthShown(), 1);
    // For February 2024, first is the 1st and daysInMonth is 29, so last is the 29th.
    const QDate last = first.addDays(first.daysInMonth() - 1);
    QSet<QDate> withEntries;
    // Without the entries the holidays still show.
    stopSilently([&] { withEntries = entryDays_(first, last); });
    // A null date clears every date format, so marks of the previous page do not remain.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        const QString holiday = store::holidays::name(day);
        const bool hasEntry = withEntries.contains(day);
        if (holiday.isEmpty() && !hasEntry)
            continue;
        QTextCharFormat format;
        if (!holiday.isEmpty()) {
            format = inColour(Qt::red);
            format.setToolTip(holiday);
        }
        if (hasEntry)
            format.setFontWeight(QFont::Bold);
        calendar_->setDateTextFormat(day, format);
    }
}

MonthMarks::EntryDays entryDaysThrough(store::DataConnection* data) {
    return [data](const QDate& first, const QDate& last) {
        // A closed connection gives no entry days instead of querying.
        if (!data->isOpen())
            return QSet<QDate>();
        return store::schedule::daysWithEntries(data->Database(), first, last);
    };
}

} // namespace ui
