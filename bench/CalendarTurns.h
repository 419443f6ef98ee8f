#pragma once

#include <QVector>

class QCalendarWidget;

namespace store {
class Database;
}

namespace bench {

class Table;

// Turns a calendar month by month with its own arrow, from a month in the middle of the
// generated years, each turn timed beside the raw day-index query of the month it shows.
void measureMonthTurns(Table& table, const QString& operation, QCalendarWidget* calendar,
                       store::Database& raw, int runs);

} // namespace bench
