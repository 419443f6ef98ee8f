#include "store/Dates.h"

#include <QRegularExpression>

namespace store::dates {

QString shortText(const QDate& day) {
    return day.toString(QStringLiteral("yyyy/MM/dd"));
}

QString longText(const QDate& day) {
    // The year has four digits, as in the short form: "198年" would not read back as a date.
    return QStringLiteral("%1年%2月%3日")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month())
        .arg(day.day());
}

QString isoText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

std::optional<QDate> parse(const QString& text) {
    static const QRegularExpression forms(QStringLiteral(
        R"(^(\d{4})(?:/(\d{1,2})/(\d{1,2})|年(\d{1,2})月(\d{1,2})日|-(\d{2})-(\d{2}))$)"));
    const QRegularExpressionMatch m = forms.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // Exactly one of the three month/day pairs matched.
    int group = m.capturedLength(2) ? 2 : m.capturedLength(4) ? 4 : 6;
    const QDate day(m.captured(1).toInt(), m.captured(group).toInt(),
                    m.captured(group + 1).toInt());
    if (!day.isValid() || day.year() < 100)
        return std::nullopt;
    return day;
}

} // namespace store::dates
