#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace store::dates {

// The Japanese system's date forms, used whatever the machine's locale so that what the
// program writes it can always read back.

// Short date text: 1999/11/27.
QString shortText(const QDate& day);
// "Long Date": 1999年11月27日.
QString longText(const QDate& day);
// The long form with the day of the week: 2026年12月13日（日）.
QString longTextWithWeekday(const QDate& day);
// The form the table stores: 1999-11-27.
QString isoText(const QDate& day);

// Reads a day as a Japanese user types it; blanks around the text are ignored. Accepted:
//  - year, month and day joined by "/", "-" or "." (1999/11/27, 1999-11-27, 1999.11.27) or
//    written 1999年11月27日, month and day with or without leading zeros;
//  - a two-digit year instead of four: 00-29 are 2000-2029, 30-99 are 1930-1999;
//  - month and day alone, for a day of the current year (12/13, 12月13日);
//  - an era year from Meiji to Reiwa, named in kanji or by its letter (令和8年12月13日,
//    R8/12/13, H11.1.1), 元 for the first year; the day must fall within the era;
//  - each of these typed in full-width characters (２０２６／１２／１３);
//  - any of them followed by the date's own day of the week, as the long form with the
//    weekday shows it (2026年12月13日（日）).
// Anything else is no date.
std::optional<QDate> parse(const QString& text);

} // namespace store::dates
