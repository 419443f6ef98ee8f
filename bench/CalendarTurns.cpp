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
    // The generated entries span 1996 to 2025.
    calendar->setCurrentPage(2010, 1);
    QApplication::processEvents();
    QVector<double> turns;
    // At least a year of months, whatever the number of runs.
    for (int turn = 0; turn < qMax(runs, 12); ++turn) {
        turns.append(timeMs([&] {
            QTest::mouseClick(next, Qt::LeftButton);
            calendar->repaint();
        }));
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
