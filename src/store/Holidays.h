#pragma once

#include <QDate>
#include <QString>

namespace store::holidays {

// The name of the Japanese public holiday that falls on `day` ("みどりの日", "振替休日",
// "国民の休日", ...), or an empty text when the day is none. Computed from the holiday law as
// it has stood since 20 July 1948, with every change of its days and names, the days moved
// for 2020 and 2021 and the days set by law once; the equinox days by the formula of the
// published tables, carried on for the years after them. Days before the law hold none.
QString name(const QDate& day);

} // namespace store::holidays
