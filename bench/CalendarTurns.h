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

// The same turns on a calendar of the same size and type without any marks: what the toolkit
// itself costs per month.
void measureUnmarkedMonthTurns(Table& table, const QCalendarWidget* like, int runs);

} // namespace bench
