#include "CalendarTurns.h"

#include "Measure.h"
#include "Table.h"

#include "store/ScheduleTable.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <QToolButton>

namespace bench {

namespace {

// Each turn to the next month, drawn at once.
QVector<double> turnMs(QCalendarWidget* calendar, int runs,
                       const std::function<void()>& afterEachTurn = {}) {
    auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    const auto turn = [&] {
        QTest::mouseClick(next, Qt::LeftButton);
        calendar->repaint();
    };
    // At least a year of months, whatever the number of runs; the generated entries span 1996
    // to 2025. The months are turned through once before they are timed, so that the program
    // and the raw query after it both find the month's part of the day index in the system's
    // file cache, as on a book in daily use.
    const int months = qMax(runs, 12);
    calendar->setCurrentPage(2010, 1);
    for (int warm = 0; warm < months; ++warm)
        turn();
    calendar->setCurrentPage(2010, 1);
    QApplication::processEvents();
    QVector<double> turns;
    for (int month = 0; month < months; ++month) {
        turns.append(timeMs(turn));
        if (afterEachTurn)
            afterEachTurn();
    }
    return turns;
}

} // namespace

void measureMonthTurns(Table& table, const QString& operation, QCalendarWidget* calendar,
                       store::Database& raw, int runs) {
    QVector<double> rawTurns;
    const QVector<double> turns = turnMs(calendar, runs, [&] {
        const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
        rawTurns.append(timeMs([&] {
            store::schedule::daysWithEntries(raw, first, first.addDays(first.daysInMonth() - 1));
        }));
    });
    table.add(operation, turns, rawTurns);
}

void measureUnmarkedMonthTurns(Table& table, const QCalendarWidget* like, int runs) {
    QCalendarWidget calendar;
    calendar.setLocale(like->locale());
    calendar.setFont(like->font());
    calendar.setVerticalHeaderFormat(like->verticalHeaderFormat());
    calendar.setHorizontalHeaderFormat(like->horizontalHeaderFormat());
    calendar.resize(like->size());
    calendar.show();
    table.add(QStringLiteral("（印のないカレンダーの月送り）"), turnMs(&calendar, runs));
}

} // namespace bench
