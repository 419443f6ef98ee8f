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
// The form the table stores: 1999-11-27.
QString isoText(const QDate& day);

// Reads a day from the short or long form (leading zeros optional) or the ISO form;
// blanks around the text are ignored. Anything else is no date.
std::optional<QDate> parse(const QString& text);

} // namespace store::dates
