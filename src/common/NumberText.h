#pragma once

#include <QString>

namespace common {

// A whole number as decimal digits with one leading blank when not negative, a minus sign when
// negative: how the program writes numbers into query texts and the display settings file.
inline QString numberText(qint64 number) {
    const QString digits = QString::number(number);
    return number < 0 ? digits : QLatin1Char(' ') + digits;
}

} // namespace common
