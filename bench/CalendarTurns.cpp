#include "CalendarTurns.h"

#include "Measure.h"
#include "Table.h"

#include "store/ScheduleTable.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTest>
#include <QToolButton>

namespace bench {

void measureMonthTurns(Table& table, const QString& operation, QCalendarWidget* calendar,
                       store::Database& raw, int runs) {
    auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
    // The generated entries span 1996 to 2025.
    calendar->setCurrentPage(2010, 1);
    QApplication::processEvents();
    QVector<double> turns, rawTurns;
    // At least a year of months, whatever the number of runs.
    for (int turn = 0; turn < qMax(runs, 12); ++turn) {
        turns.append(timeMs([&] {
            QTest::mouseClick(next, Qt::LeftButton);
            QApplication::processEvents();
        }));
        const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
        rawTurns.append(timeMs([&] {
            store::schedule::daysWithEntries(raw, first, first.addDays(first.daysInMonth() - 1));
        }));
    }
    table.add(operation, turns, rawTurns);
}

} // namespace bench
