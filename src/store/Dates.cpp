#include "store/Dates.h"

#include <QRegularExpression>
#include <array>

namespace store::dates {

namespace {

struct Era {
    QString name;
    QChar letter;
    QDate firstDay;
};

// The eras with their first days. Meiji 1 is counted from the first day of 1868, as the
// Japanese system counts it: dates of that time are read in the Gregorian calendar.
const std::array<Era, 5>& eras() {
    static const std::array<Era, 5> table = {{
        {QStringLiteral("明治"), QLatin1Char('M'), QDate(1868, 1, 1)},
        {QStringLiteral("大正"), QLatin1Char('T'), QDate(1912, 7, 30)},
        {QStringLiteral("昭和"), QLatin1Char('S'), QDate(1926, 12, 25)},
        {QStringLiteral("平成"), QLatin1Char('H'), QDate(1989, 1, 8)},
        {QStringLiteral("令和"), QLatin1Char('R'), QDate(2019, 5, 1)},
    }};
    return table;
}

// Full-width digits, letters and signs (the input method's full-width mode) in their
// half-width forms.
QString halfWidth(QString text) {
    for (QChar& c : text) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000)
            c = QLatin1Char(' ');
    }
    return text;
}

int fourDigitYear(const QString& digits) {
    const int year = digits.toInt();
    if (digits.size() != 2)
        return year;
    return year < 30 ? 2000 + year : 1900 + year;
}

// The day of an era year, when it falls within that era.
std::optional<QDate> eraDay(const QString& eraName, const QString& eraYear, int month, int day) {
    const auto& table = eras();
    for (size_t i = 0; i < table.size(); ++i) {
        const Era& era = table[i];
        if (eraName != era.name && eraName.toUpper() != QString(era.letter))
            continue;
        const int year = eraYear == QStringLiteral("元") ? 1 : eraYear.toInt();
        if (year < 1)
            return std::nullopt;
        const QDate date(era.firstDay.year() + year - 1, month, day);
        const bool beforeNext = i + 1 == table.size() || date < table[i + 1].firstDay;
        if (!date.isValid() || date < era.firstDay || !beforeNext)
            return std::nullopt;
        return date;
    }
    return std::nullopt;
}

QString weekdayName(const QDate& day) {
    static const QString weekdays = QStringLiteral("月火水木金土日");
    return weekdays.mid(day.dayOfWeek() - 1, 1);
}

// A day the user wrote with its year: year (era and era year, or two or four digits), then
// month and day as 年月日 or between two equal separators.
std::optional<QDate> dayWithYear(const QString& text, QString* weekday) {
    static const QRegularExpression forms(
        QStringLiteral(
            R"(^(?:(明治|大正|昭和|平成|令和|[MTSHR])(元|[0-9]{1,2})|([0-9]{4}|[0-9]{2})))"
            R"((?:年([0-9]{1,2})月([0-9]{1,2})日|([/.\-])([0-9]{1,2})\6([0-9]{1,2})))"
            R"((?:\((月|火|水|木|金|土|日)\))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = forms.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    *weekday = m.captured(9);
    // Either the 年月日 pair or the separated pair matched.
    const int group = m.capturedLength(4) ? 4 : 7;
    const int month = m.captured(group).toInt();
    const int day = m.captured(group + 1).toInt();
    if (m.capturedLength(1))
        return eraDay(m.captured(1), m.captured(2), month, day);
    const QDate gregorian(fourDigitYear(m.captured(3)), month, day);
    if (gregorian.isValid() && gregorian.year() >= 100)
        return gregorian;
    return std::nullopt;
}

// A day of this year, written as month and day only: 12/13 or 12月13日.
std::optional<QDate> dayOfThisYear(const QString& text, QString* weekday) {
    static const QRegularExpression forms(
        QStringLiteral(R"(^([0-9]{1,2})(?:/([0-9]{1,2})|月([0-9]{1,2})日))"
                       R"((?:\((月|火|水|木|金|土|日)\))?$)"));
    const QRegularExpressionMatch m = forms.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    *weekday = m.captured(4);
    const int day = (m.capturedLength(2) ? m.captured(2) : m.captured(3)).toInt();
    const QDate date(QDate::currentDate().year(), m.captured(1).toInt(), day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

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

QString longTextWithWeekday(const QDate& day) {
    return longText(day) + QStringLiteral("（") + weekdayName(day) + QStringLiteral("）");
}

QString isoText(const QDate& day) {
    return day.toString(Qt::ISODate);
}

std::optional<QDate> parse(const QString& text) {
    const QString typed = halfWidth(text).trimmed();
    QString weekday;
    std::optional<QDate> date = dayWithYear(typed, &weekday);
    if (!date)
        date = dayOfThisYear(typed, &weekday);
    // A day of the week that is not the date's own leaves it unclear which day was meant.
    if (date && !weekday.isEmpty() && weekday != weekdayName(*date))
        return std::nullopt;
    return date;
}

} // namespace store::dates
