#include "store/Holidays.h"

#include <array>
#include <climits>

namespace store::holidays {

namespace {

// The law took effect on this day; earlier days hold no holiday.
const QDate LAW_BEGINS(1948, 7, 20);
// A holiday on a Sunday gives the Monday off from this day on...
const QDate SUBSTITUTES_BEGIN(1973, 4, 12);
// ... and from this day on the next day that is no holiday itself.
const QDate RULES_OF_2007_BEGIN(2007, 1, 1);
// A day between two holidays is a day off from this day on; before 2007 not on a Sunday.
const QDate DAYS_BETWEEN_BEGIN(1985, 12, 27);

const QString SUBSTITUTE = QStringLiteral("振替休日");
const QString DAY_BETWEEN = QStringLiteral("国民の休日");

// How a holiday finds its day in its month.
enum class Falls { OnDay, OnMonday, OnVernalEquinox, OnAutumnalEquinox };

struct Holiday {
    const char16_t* name;
    int month;
    int firstYear;
    int lastYear;
    Falls falls;
    int number; // the day of the month, or which Monday of it
};

constexpr int ON = INT_MAX;

// Every holiday with the years of each of its days; the days of 2020 and 2021 were moved for
// those years only, and the days after the names are those set once by a law of their own.
constexpr std::array<Holiday, 38> HOLIDAYS = {{
    {u"元日", 1, 1948, ON, Falls::OnDay, 1},
    {u"成人の日", 1, 1948, 1999, Falls::OnDay, 15},
    {u"成人の日", 1, 2000, ON, Falls::OnMonday, 2},
    {u"建国記念の日", 2, 1967, ON, Falls::OnDay, 11},
    {u"天皇誕生日", 2, 2020, ON, Falls::OnDay, 23},
    {u"春分の日", 3, 1948, ON, Falls::OnVernalEquinox, 0},
    {u"天皇誕生日", 4, 1948, 1988, Falls::OnDay, 29},
    {u"みどりの日", 4, 1989, 2006, Falls::OnDay, 29},
    {u"昭和の日", 4, 2007, ON, Falls::OnDay, 29},
    {u"憲法記念日", 5, 1948, ON, Falls::OnDay, 3},
    {u"みどりの日", 5, 2007, ON, Falls::OnDay, 4},
    {u"こどもの日", 5, 1948, ON, Falls::OnDay, 5},
    {u"海の日", 7, 1996, 2002, Falls::OnDay, 20},
    {u"海の日", 7, 2003, 2019, Falls::OnMonday, 3},
    {u"海の日", 7, 2020, 2020, Falls::OnDay, 23},
    {u"海の日", 7, 2021, 2021, Falls::OnDay, 22},
    {u"海の日", 7, 2022, ON, Falls::OnMonday, 3},
    {u"山の日", 8, 2016, 2019, Falls::OnDay, 11},
    {u"山の日", 8, 2020, 2020, Falls::OnDay, 10},
    {u"山の日", 8, 2021, 2021, Falls::OnDay, 8},
    {u"山の日", 8, 2022, ON, Falls::OnDay, 11},
    {u"敬老の日", 9, 1966, 2002, Falls::OnDay, 15},
    {u"敬老の日", 9, 2003, ON, Falls::OnMonday, 3},
    {u"秋分の日", 9, 1948, ON, Falls::OnAutumnalEquinox, 0},
    {u"体育の日", 10, 1966, 1999, Falls::OnDay, 10},
    {u"体育の日", 10, 2000, 2019, Falls::OnMonday, 2},
    {u"スポーツの日", 7, 2020, 2020, Falls::OnDay, 24},
    {u"スポーツの日", 7, 2021, 2021, Falls::OnDay, 23},
    {u"スポーツの日", 10, 2022, ON, Falls::OnMonday, 2},
    {u"文化の日", 11, 1948, ON, Falls::OnDay, 3},
    {u"勤労感謝の日", 11, 1948, ON, Falls::OnDay, 23},
    {u"天皇誕生日", 12, 1989, 2018, Falls::OnDay, 23},
    {u"結婚の儀", 4, 1959, 1959, Falls::OnDay, 10},
    {u"大喪の礼", 2, 1989, 1989, Falls::OnDay, 24},
    {u"即位礼正殿の儀", 11, 1990, 1990, Falls::OnDay, 12},
    {u"結婚の儀", 6, 1993, 1993, Falls::OnDay, 9},
    {u"天皇の即位の日", 5, 2019, 2019, Falls::OnDay, 1},
    {u"即位礼正殿の儀", 10, 2019, 2019, Falls::OnDay, 22},
}};

// The day of March or September on which the equinox falls, by the formula that gives the
// published tables. Its constant grows by a day with each century year that is no leap year:
// the tables give it up to 2150, and later years carry the same rule on.
int equinoxDay(int year, double before1980, double until2099, double from2100) {
    const int sinceFirst = year - 1980;
    if (year < 1980) // integer division rounds towards zero, as the formula does
        return int(before1980 + 0.242194 * sinceFirst - (year - 1983) / 4);
    int laterCenturies = 0; // century years after 2100 that are no leap years
    for (int century = 2200; century <= year; century += 100)
        laterCenturies += century % 400 != 0;
    const double constant = year < 2100 ? until2099 : from2100 + laterCenturies;
    return int(constant + 0.242194 * sinceFirst - sinceFirst / 4);
}

int dayOfMonth(const Holiday& holiday, int year) {
    switch (holiday.falls) {
    case Falls::OnDay:
        return holiday.number;
    case Falls::OnMonday: {
        const int firstWeekday = QDate(year, holiday.month, 1).dayOfWeek();
        const int firstMonday = 1 + (8 - firstWeekday) % 7;
        return firstMonday + 7 * (holiday.number - 1);
    }
    case Falls::OnVernalEquinox:
        return equinoxDay(year, 20.8357, 20.8431, 21.8510);
    case Falls::OnAutumnalEquinox:
        return equinoxDay(year, 23.2588, 23.2488, 24.2488);
    }
    return 0;
}

// The holiday the law names for the day itself, without the days off that follow from others.
QString namedHoliday(const QDate& day) {
    if (day < LAW_BEGINS)
        return {};
    const int year = day.year();
    for (const Holiday& holiday : HOLIDAYS) {
        if (holiday.month == day.month() && year >= holiday.firstYear && year <= holiday.lastYear &&
            dayOfMonth(holiday, year) == day.day())
            return QString::fromUtf16(holiday.name);
    }
    return {};
}

bool isHoliday(const QDate& day) {
    return !namedHoliday(day).isEmpty();
}

// The day off for a holiday that fell on the Sunday before it: the next day, and since 2007
// the first day after the Sunday that is no holiday.
bool isSubstitute(const QDate& day) {
    QDate sunday = day.addDays(-1);
    while (sunday.dayOfWeek() != Qt::Sunday) {
        if (!isHoliday(sunday))
            return false;
        sunday = sunday.addDays(-1);
    }
    if (sunday < SUBSTITUTES_BEGIN || !isHoliday(sunday))
        return false;
    return sunday.daysTo(day) == 1 || sunday >= RULES_OF_2007_BEGIN;
}

bool isDayBetween(const QDate& day) {
    if (day < DAYS_BETWEEN_BEGIN || !isHoliday(day.addDays(-1)) || !isHoliday(day.addDays(1)))
        return false;
    return day >= RULES_OF_2007_BEGIN || day.dayOfWeek() != Qt::Sunday;
}

} // namespace

QString name(const QDate& day) {
    if (!day.isValid())
        return {};
    if (QString named = namedHoliday(day); !named.isEmpty())
        return named;
    if (isSubstitute(day))
        return SUBSTITUTE;
    if (isDayBetween(day))
        return DAY_BETWEEN;
    return {};
}

} // namespace store::holidays
