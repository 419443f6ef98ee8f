// The Japanese public holidays the program computes, year by year against the published lists,
// and the long date that names them.

#include "store/Dates.h"
#include "store/Holidays.h"

#include <QtTest>

namespace {

// Every holiday of a year as "MM-DD name", in date order.
QStringList holidaysOf(int year) {
    // Each day from 1 January up to the year's end is tried; an empty name means the day is not a
    // holiday.
    QStringList found;
    for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
        const QString name = store::holidays::name(day);
        if (!name.isEmpty())
            found.append(day.toString(QStringLiteral("MM-dd ")) + name);
    }
    return found;
}

} // namespace

// Runs as a GUI-less test, since it only calls the date functions.
class TestHolidays : public QObject {
    Q_OBJECT

private slots:
    // Whole years: every holiday of the published list is there, and nothing else.
    void testWholeYears_data() {
        // One row per year: "holidays" is the year's full list, joined with ", ".
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("holidays");
        // The law starts on 20 July 1948, so the spring days of 1948 are absent and only three
        // days remain.
        QTest::newRow("1948: the law from 20 July on")
            << 1948 << "09-23 秋分の日, 11-03 文化の日, 11-23 勤労感謝の日";
        QTest::newRow("1949: the first whole year")
            << 1949
            << "01-01 元日, 01-15 成人の日, 03-21 春分の日, 04-29 天皇誕生日, 05-03 憲法記念日, "
               "05-05 こどもの日, 09-23 秋分の日, 11-03 文化の日, 11-23 勤労感謝の日";
        QTest::newRow("1966: 敬老の日 and 体育の日 begin")
            << 1966
            << "01-01 元日, 01-15 成人の日, 03-21 春分の日, 04-29 天皇誕生日, 05-03 憲法記念日, "
               "05-05 こどもの日, 09-15 敬老の日, 09-23 秋分の日, 10-10 体育の日, 11-03 文化の日, "
               "11-23 勤労感謝の日";
        QTest::newRow("1967: 建国記念の日 begins; equinox on the 24th")
            << 1967
            << "01-01 元日, 01-15 成人の日, 02-11 建国記念の日, 03-21 春分の日, 04-29 天皇誕生日, "
               "05-03 憲法記念日, 05-05 こどもの日, 09-15 敬老の日, 09-24 秋分の日, 10-10 "
               "体育の日, "
               "11-03 文化の日, 11-23 勤労感謝の日";
        // 1973 began on Monday, so 11 February was a Sunday, yet there is no 02-12 振替休日: the
        // substitute appears only for 04-29 and 09-23.
        QTest::newRow("1973: Sunday holidays move to Monday from 12 April only")
            << 1973
            << "01-01 元日, 01-15 成人の日, 02-11 建国記念の日, 03-21 春分の日, 04-29 天皇誕生日, "
               "04-30 振替休日, 05-03 憲法記念日, 05-05 こどもの日, 09-15 敬老の日, "
               "09-23 秋分の日, 09-24 振替休日, 10-10 体育の日, 11-03 文化の日, 11-23 勤労感謝の日";
        // 05-04 falls between 05-03 and 05-05 and is named 国民の休日; the Sunday 03-20 equinox gives
        // 03-21 振替休日.
        QTest::newRow("1988: the first day between two holidays")
            << 1988
            << "01-01 元日, 01-15 成人の日, 02-11 建国記念の日, 03-20 春分の日, 03-21 振替休日, "
               "04-29 天皇誕生日, 05-03 憲法記念日, 05-04 国民の休日, 05-05 こどもの日, "
               "09-15 敬老の日, 09-23 秋分の日, 10-10 体育の日, 11-03 文化の日, 11-23 勤労感謝の日";
        // 02-24 is a one-time day; 04-29 becomes みどりの日 and 天皇誕生日 moves to 12-23.
        QTest::newRow("1989: a new era")
            << 1989
            << "01-01 元日, 01-02 振替休日, 01-15 成人の日, 01-16 振替休日, 02-11 建国記念の日, "
               "02-24 大喪の礼, 03-21 春分の日, 04-29 みどりの日, 05-03 憲法記念日, "
               "05-04 国民の休日, 05-05 こどもの日, 09-15 敬老の日, 09-23 秋分の日, "
               "10-10 体育の日, 11-03 文化の日, 11-23 勤労感謝の日, 12-23 天皇誕生日";
        QTest::newRow("1999: 海の日 on 20 July")
            << 1999
            << "01-01 元日, 01-15 成人の日, 02-11 建国記念の日, 03-21 春分の日, 03-22 振替休日, "
               "04-29 みどりの日, 05-03 憲法記念日, 05-04 国民の休日, 05-05 こどもの日, "
               "07-20 海の日, 09-15 敬老の日, 09-23 秋分の日, 10-10 体育の日, 10-11 振替休日, "
               "11-03 文化の日, 11-23 勤労感謝の日, 12-23 天皇誕生日";
        // 成人の日 on 01-10 and 体育の日 on 10-09 are the Mondays replacing the fixed 01-15 and 10-10.
        QTest::newRow("2000: the first Monday holidays")
            << 2000
            << "01-01 元日, 01-10 成人の日, 02-11 建国記念の日, 03-20 春分の日, 04-29 みどりの日, "
               "05-03 憲法記念日, 05-04 国民の休日, 05-05 こどもの日, 07-20 海の日, "
               "09-15 敬老の日, 09-23 秋分の日, 10-09 体育の日, 11-03 文化の日, "
               "11-23 勤労感謝の日, 12-23 天皇誕生日";
        // 05-04 is missing: being a Sunday between two holidays does not make it 国民の休日.
        QTest::newRow("2003: more Monday holidays; a Sunday between two is no day off")
            << 2003
            << "01-01 元日, 01-13 成人の日, 02-11 建国記念の日, 03-21 春分の日, 04-29 みどりの日, "
               "05-03 憲法記念日, 05-05 こどもの日, 07-21 海の日, 09-15 敬老の日, "
               "09-23 秋分の日, 10-13 体育の日, 11-03 文化の日, 11-23 勤労感謝の日, "
               "11-24 振替休日, 12-23 天皇誕生日";
        QTest::newRow("2007: 昭和の日, みどりの日 on 4 May")
            << 2007
            << "01-01 元日, 01-08 成人の日, 02-11 建国記念の日, 02-12 振替休日, 03-21 春分の日, "
               "04-29 昭和の日, 04-30 振替休日, 05-03 憲法記念日, 05-04 みどりの日, "
               "05-05 こどもの日, 07-16 海の日, 09-17 敬老の日, 09-23 秋分の日, 09-24 振替休日, "
               "10-08 体育の日, 11-03 文化の日, 11-23 勤労感謝の日, 12-23 天皇誕生日, "
               "12-24 振替休日";
        QTest::newRow("2016: 山の日 begins")
            << 2016
            << "01-01 元日, 01-11 成人の日, 02-11 建国記念の日, 03-20 春分の日, 03-21 振替休日, "
               "04-29 昭和の日, 05-03 憲法記念日, 05-04 みどりの日, 05-05 こどもの日, "
               "07-18 海の日, 08-11 山の日, 09-19 敬老の日, 09-22 秋分の日, 10-10 体育の日, "
               "11-03 文化の日, 11-23 勤労感謝の日, 12-23 天皇誕生日";
        QTest::newRow("2019: the enthronement, no 天皇誕生日")
            << 2019
            << "01-01 元日, 01-14 成人の日, 02-11 建国記念の日, 03-21 春分の日, 04-29 昭和の日, "
               "04-30 国民の休日, 05-01 天皇の即位の日, 05-02 国民の休日, 05-03 憲法記念日, "
               "05-04 みどりの日, 05-05 こどもの日, 05-06 振替休日, 07-15 海の日, 08-11 山の日, "
               "08-12 振替休日, 09-16 敬老の日, 09-23 秋分の日, 10-14 体育の日, "
               "10-22 即位礼正殿の儀, 11-03 文化の日, 11-04 振替休日, 11-23 勤労感謝の日";
        // 2020 moves 海の日 to 07-23, スポーツの日 to 07-24 and 山の日 to 08-10, away from their usual days.
        QTest::newRow("2020: moved days, スポーツの日")
            << 2020
            << "01-01 元日, 01-13 成人の日, 02-11 建国記念の日, 02-23 天皇誕生日, 02-24 振替休日, "
               "03-20 春分の日, 04-29 昭和の日, 05-03 憲法記念日, 05-04 みどりの日, "
               "05-05 こどもの日, 05-06 振替休日, 07-23 海の日, 07-24 スポーツの日, "
               "08-10 山の日, 09-21 敬老の日, 09-22 秋分の日, 11-03 文化の日, 11-23 勤労感謝の日";
        QTest::newRow("2021: moved days again")
            << 2021
            << "01-01 元日, 01-11 成人の日, 02-11 建国記念の日, 02-23 天皇誕生日, 03-20 春分の日, "
               "04-29 昭和の日, 05-03 憲法記念日, 05-04 みどりの日, 05-05 こどもの日, "
               "07-22 海の日, 07-23 スポーツの日, 08-08 山の日, 08-09 振替休日, 09-20 敬老の日, "
               "09-23 秋分の日, 11-03 文化の日, 11-23 勤労感謝の日";
        // 05-03 is a Sunday and 05-04 and 05-05 are holidays too, so the substitute falls on
        // 05-06; 09-22 sits between 09-21 and 09-23.
        QTest::newRow("2026: a Sunday holiday off on Wednesday, a day between in September")
            << 2026
            << "01-01 元日, 01-12 成人の日, 02-11 建国記念の日, 02-23 天皇誕生日, 03-20 春分の日, "
               "04-29 昭和の日, 05-03 憲法記念日, 05-04 みどりの日, 05-05 こどもの日, "
               "05-06 振替休日, 07-20 海の日, 08-11 山の日, 09-21 敬老の日, 09-22 国民の休日, "
               "09-23 秋分の日, 10-12 スポーツの日, 11-03 文化の日, 11-23 勤労感謝の日";
    }
    void testWholeYears() {
        QFETCH(int, year);
        QFETCH(QString, holidays);
        // Order matters: the list must match element for element, so a missing, extra or misplaced
        // day fails.
        QCOMPARE(holidaysOf(year), holidays.split(QStringLiteral(", ")));
    }

    // Single days around the changes of the law, the days set once, and the equinoxes of years
    // outside the whole years above.
    void testDays_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        QTest::newRow("before the law") << QDate(1948, 5, 3) << "";
        QTest::newRow("the crown prince's wedding, 1959") << QDate(1959, 4, 10) << "結婚の儀";
        QTest::newRow("the enthronement ceremony, 1990") << QDate(1990, 11, 12) << "即位礼正殿の儀";
        QTest::newRow("the crown prince's wedding, 1993") << QDate(1993, 6, 9) << "結婚の儀";
        // The day-between rule is not yet in force, so 4 May 1985 has no name.
        QTest::newRow("the rule between holidays not yet, 1985") << QDate(1985, 5, 4) << QString();
        QTest::newRow("a Sunday holiday's Monday, 1987") << QDate(1987, 5, 4) << "振替休日";
        // A Saturday between two holidays is still named 国民の休日.
        QTest::newRow("a Saturday between two holidays, 1991") << QDate(1991, 5, 4) << "国民の休日";
        QTest::newRow("a Sunday holiday off after two more, 2008")
            << QDate(2008, 5, 6) << "振替休日";
        QTest::newRow("a day between in September, 2009") << QDate(2009, 9, 22) << "国民の休日";
        QTest::newRow("a day between in September, 2015") << QDate(2015, 9, 22) << "国民の休日";
        // 12-23 keeps no name once 天皇誕生日 leaves December.
        QTest::newRow("no 天皇誕生日 in December from 2019") << QDate(2019, 12, 23) << "";
        QTest::newRow("no Monday for 海の日 in 2020") << QDate(2020, 7, 20) << "";
        QTest::newRow("no Monday for スポーツの日 in 2021") << QDate(2021, 10, 11) << "";
        QTest::newRow("スポーツの日 on its Monday again") << QDate(2022, 10, 10) << "スポーツの日";
        QTest::newRow("spring equinox 1960") << QDate(1960, 3, 20) << "春分の日";
        QTest::newRow("autumn equinox 1979") << QDate(1979, 9, 24) << "秋分の日";
        QTest::newRow("autumn equinox 2012") << QDate(2012, 9, 22) << "秋分の日";
        QTest::newRow("spring equinox 2024") << QDate(2024, 3, 20) << "春分の日";
        QTest::newRow("autumn equinox 2024") << QDate(2024, 9, 22) << "秋分の日";
        QTest::newRow("spring equinox 2025") << QDate(2025, 3, 20) << "春分の日";
        QTest::newRow("autumn equinox 2044") << QDate(2044, 9, 22) << "秋分の日";
        // An invalid date gets an empty name.
        QTest::newRow("no date") << QDate() << "";
    }
    void testDays() {
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(store::holidays::name(day), name);
    }

    // Every year from the law to far beyond the published tables has each equinox day once,
    // within the days the equinox can fall on.
    void testEveryYearHasItsEquinoxes() {
        // Returns the day numbers in the month that carry the given name, so a count other than
        // one shows a missing or doubled equinox.
        const auto daysNamed = [](int year, int month, const QString& name) {
            QList<int> days;
            for (QDate day(year, month, 1); day.month() == month; day = day.addDays(1))
                if (store::holidays::name(day) == name)
                    days.append(day.day());
            return days;
        };
        // Checks 352 years, 1949 to 2300: spring must fall on 19 to 22 March, autumn on 21 to 24
        // September.
        for (int year = 1949; year <= 2300; ++year) {
            const QList<int> spring = daysNamed(year, 3, QStringLiteral("春分の日"));
            const QList<int> autumn = daysNamed(year, 9, QStringLiteral("秋分の日"));
            QVERIFY2(spring.size() == 1 && spring[0] >= 19 && spring[0] <= 22,
                     qPrintable(QString::number(year)));
            QVERIFY2(autumn.size() == 1 && autumn[0] >= 21 && autumn[0] <= 24,
                     qPrintable(QString::number(year)));
        }
    }

    void testLongDateNamesTheHoliday_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        // The bracket holds the weekday, then the holiday name after "・"; a plain Saturday shows
        // the weekday alone.
        QTest::newRow("holiday") << QDate(2026, 5, 4) << "2026年5月4日（月・みどりの日）";
        QTest::newRow("Saturday") << QDate(2026, 5, 9) << "2026年5月9日（土）";
        QTest::newRow("substitute") << QDate(2026, 5, 6) << "2026年5月6日（水・振替休日）";
    }
    void testLongDateNamesTheHoliday() {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(store::dates::longTextWithHoliday(day), text);
    }
};

QTEST_GUILESS_MAIN(TestHolidays)
#include "test_holidays.moc"
