/*
 * Configures the month calendar, the schedule text box and the title-bar buttons of the program's
 * windows, each on the widget it is given.
 */
#include "ui/Controls.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTableView>

namespace ui {

void setUpMonthCalendar(QCalendarWidget* calendar) {
    calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The day grid is reached by Qt's internal object name; without it only the locale and header
    // settings apply.
    if (auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
        // A minimum section size of one lets rows and columns shrink so all seven days fit.
        days->horizontalHeader()->setMinimumSectionSize(1);
        days->verticalHeader()->setMinimumSectionSize(1);
    }
}

void setUpScheduleTextBox(QPlainTextEdit* box) {
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
}

void setTitleButtons(QWidget* window, TitleButtons buttons) {
    // No maximize button on any window of the program.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // With CustomizeWindowHint only the hints set here show.
    if (buttons != TitleButtons::None)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (buttons == TitleButtons::MinimizeAndClose)
        flags |= Qt::WindowMinimizeButtonHint;
    window->setWindowFlags(flags);
}

} // namespace ui
