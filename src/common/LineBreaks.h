#pragma once

#include <QString>

namespace common {

// The program writes line breaks as CR LF (and a stored text may hold CR alone); Qt's text
// widgets and documents break lines at LF.
inline QString withLineFeeds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace common
