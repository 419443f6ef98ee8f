// The days at a glance in every calendar of both programs: Sundays and holidays in red,
// Saturdays in blue, days that hold an entry in bold, the holiday's name as the day's tooltip;
// read from the days the calendar draws, over real files, while the user turns the months and
// writes entries.
#include "BrowseWindowDriver.h"
#include "EntryWindowDriver.h"
#include "MessageBoxScript.h"
#include "WindowHelpers.h"

#include "DayBox.h"
#include "ScheduleEntries.h"
#include "store/Database.h"
#include "store/ScheduleTable.h"
#include "ui/ActivationTracker.h"

#include <QAction>
#include <QTableView>
#include <QToolButton>

namespace {

// How the calendar draws a day of the month it shows, read from the day's cell.
struct DayLook {
    QColor colour;
    bool bold = false;
    QString tooltip;
};

DayLook lookOf(QCalendarWidget* calendar, const QDate& day) {
    auto* cells = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    // The selected cell is the view's current one; selecting moves no page and picks nothing.
    calendar->setSelectedDate(day);
    const QModelIndex cell = cells->currentIndex();
    return {cell.data(Qt::ForegroundRole).value<QColor>(),
            cell.data(Qt::FontRole).value<QFont>().bold(), cell.data(Qt::ToolTipRole).toString()};
}

// Turns the calendar to a month with its own arrow buttons, as the user does.
void turnTo(QCalendarWidget* calendar, int year, int month) {
    const auto arrow = [calendar](const char* name) {
        return calendar->findChild<QToolButton*>(QLatin1String(name));
    };
    for (int steps = 0; steps < 600; ++steps) {
        const int ahead = (year - calendar->yearShown()) * 12 + month - calendar->monthShown();
        if (ahead == 0)
            return;
        QTest::mouseClick(arrow(ahead > 0 ? "qt_calendar_nextmonth" : "qt_calendar_prevmonth"),
                          Qt::LeftButton);
    }
}

enum class Colour { Red, Blue, Plain };

Colour colourOf(const QColor& colour) {
    if (colour == QColor(Qt::red))
        return Colour::Red;
    if (colour == QColor(Qt::blue))
        return Colour::Blue;
    return Colour::Plain;
}

struct Expected {
    QDate day;
    Colour colour;
    bool bold;
    QString tooltip;
};

// May 2026 with entries on the 4th (a holiday), the 13th (a Tuesday) and the 16th (a Saturday).
const QVector<fixtures::Record> MAY_2026 = {
    {QDate(2026, 5, 4), "墓参り", "家族", "", ""},
    {QDate(2026, 5, 13), "健康診断", "病院", "", "朝食抜き"},
    {QDate(2026, 5, 16), "同窓会", "", "", ""},
    {QDate(2026, 5, 16), "二次会", "", "", ""},
    {QDate(2026, 6, 1), "月初", "", "", ""},
};

const QVector<Expected> MAY_2026_LOOKS = {
    {QDate(2026, 5, 2), Colour::Blue, false, ""},
    {QDate(2026, 5, 3), Colour::Red, false, "憲法記念日"},
    {QDate(2026, 5, 4), Colour::Red, true, "みどりの日"},
    {QDate(2026, 5, 6), Colour::Red, false, "振替休日"},
    {QDate(2026, 5, 7), Colour::Plain, false, ""},
    {QDate(2026, 5, 10), Colour::Red, false, ""},
    {QDate(2026, 5, 13), Colour::Plain, true, ""},
    {QDate(2026, 5, 16), Colour::Blue, true, ""},
    {QDate(2026, 5, 31), Colour::Red, false, ""},
};

void verifyLooks(QCalendarWidget* calendar, const QVector<Expected>& looks) {
    for (const Expected& expected : looks) {
        const DayLook look = lookOf(calendar, expected.day);
        const QByteArray day = expected.day.toString(Qt::ISODate).toLatin1();
        QVERIFY2(colourOf(look.colour) == expected.colour, day);
        QVERIFY2(look.bold == expected.bold, day);
        QVERIFY2(look.tooltip == expected.tooltip, day);
    }
}

bool isBold(QCalendarWidget* calendar, const QDate& day) {
    return lookOf(calendar, day).bold;
}

} // namespace

class TestCalendarMarks : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { ui::ActivationTracker::install(); }

    // The days of a range that hold records, from the edges of the range, never beyond them.
    void testDaysWithEntries() {
        const QString path = dir_.filePath(QStringLiteral("days.mdb"));
        fixtures::createDatabase(path, QStringLiteral("鍵"));
        fixtures::insertRecords(path, QStringLiteral("鍵"),
                                {{QDate(2026, 4, 30)},
                                 {QDate(2026, 5, 1)},
                                 {QDate(2026, 5, 4)},
                                 {QDate(2026, 5, 4)},
                                 {{}},
                                 {QDate(2026, 5, 31)},
                                 {QDate(2026, 6, 1)},
                                 {QDate(2024, 2, 29)}});
        const auto db = report::openForReading(path, QStringLiteral("鍵"));
        using Days = QSet<QDate>;
        QCOMPARE(store::schedule::daysWithEntries(*db, QDate(2026, 5, 1), QDate(2026, 5, 31)),
                 Days({QDate(2026, 5, 1), QDate(2026, 5, 4), QDate(2026, 5, 31)}));
        QCOMPARE(store::schedule::daysWithEntries(*db, QDate(2024, 2, 1), QDate(2024, 2, 29)),
                 Days({QDate(2024, 2, 29)}));
        QCOMPARE(store::schedule::daysWithEntries(*db, QDate(2026, 7, 1), QDate(2026, 7, 31)),
                 Days());
    }

    void testBrowseCalendarShowsHolidaysAndEntries() {
        browse::Book book(MAY_2026, AppDirFixture::Database::Encrypted);
        S_PRN* window = browse::open();
        QVERIFY(window);
        turnTo(window->Calendar1, 2026, 5);
        verifyLooks(window->Calendar1, MAY_2026_LOOKS);
        // The next month shows its own entries and holidays.
        turnTo(window->Calendar1, 2026, 6);
        QVERIFY(isBold(window->Calendar1, QDate(2026, 6, 1)));
        QVERIFY(!isBold(window->Calendar1, QDate(2026, 6, 2)));
        turnTo(window->Calendar1, 2026, 7);
        QCOMPARE(lookOf(window->Calendar1, QDate(2026, 7, 20)).tooltip, QStringLiteral("海の日"));
    }

    // Saving, deleting and adding in the entry window change its calendar at once, and the
    // browse window's when the user returns to it.
    void testWritingAnEntryChangesTheBoldDays() {
        browse::Book book(MAY_2026);
        S_PRN* browseWindow = browse::open();
        QVERIFY(browseWindow);
        turnTo(browseWindow->Calendar1, 2026, 5);
        MessageBoxScript boxes;
        const entry_test::EntryForm form = entry_test::EntryForm::open();
        QCalendarWidget* calendar = form.Calendar1;
        turnTo(calendar, 2026, 5);
        verifyLooks(calendar, MAY_2026_LOOKS);
        QCOMPARE(form.currentId(), book.ids[0]);

        // The only entry of the 4th moves to the 20th.
        form.enterDate(QStringLiteral("2026年5月20日"));
        QVERIFY(!isBold(calendar, QDate(2026, 5, 20)));
        form.click(QStringLiteral("保存"));
        QCOMPARE(entry_test::stored(book.ids[0]).date(), QVariant("2026-05-20"));
        QVERIFY(isBold(calendar, QDate(2026, 5, 20)));
        QVERIFY(!isBold(calendar, QDate(2026, 5, 4)));
        QCOMPARE(lookOf(calendar, QDate(2026, 5, 4)).tooltip, QStringLiteral("みどりの日"));

        QVERIFY(activate(browseWindow));
        QVERIFY(isBold(browseWindow->Calendar1, QDate(2026, 5, 20)));
        QVERIFY(!isBold(browseWindow->Calendar1, QDate(2026, 5, 4)));

        QVERIFY(activate(form.window));
        boxes.expect(entry_test::DELETE_QUESTION, QMessageBox::Question, QStringLiteral("選択表示"),
                     QMessageBox::Yes);
        form.click(QStringLiteral("削除"));
        QVERIFY(!entry_test::stored(book.ids[0]).exists());
        QVERIFY(!isBold(calendar, QDate(2026, 5, 20)));
        QVERIFY(isBold(calendar, QDate(2026, 5, 13)));

        // A new entry is dated today; the calendar shows it in today's month.
        form.click(QStringLiteral("追加"));
        form.click(QStringLiteral("今日を表示"));
        QVERIFY(isBold(calendar, QDate::currentDate()));
        QVERIFY(boxes.verifyAllShown());
    }

    // The report program's range calendar opens the book while it is shown.
    void testReportRangeCalendarShowsHolidaysAndEntries() {
        const QString path = dir_.filePath(QStringLiteral("report.mdb"));
        const QString password = QStringLiteral("印刷 pw");
        fixtures::createDatabase(path, password);
        fixtures::insertRecords(path, password, MAY_2026);
        report::DayBox box(
            QDate(2026, 5, 1), [&] { return report::openForReading(path, password); }, nullptr);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.actions().constFirst()->trigger();
        auto* calendar = box.findChild<QCalendarWidget*>();
        QVERIFY(calendar && calendar->isVisible());
        verifyLooks(calendar, MAY_2026_LOOKS);
        turnTo(calendar, 2026, 6);
        QVERIFY(isBold(calendar, QDate(2026, 6, 1)));
        calendar->close();

        // Without the book the holidays still show.
        report::DayBox unreadable(
            QDate(2026, 5, 1), [&] { return report::openForReading(path, QStringLiteral("違う")); },
            nullptr);
        unreadable.show();
        unreadable.actions().constFirst()->trigger();
        auto* holidaysOnly = unreadable.findChild<QCalendarWidget*>();
        QVERIFY(holidaysOnly);
        QCOMPARE(lookOf(holidaysOnly, QDate(2026, 5, 4)).tooltip, QStringLiteral("みどりの日"));
        QVERIFY(!isBold(holidaysOnly, QDate(2026, 5, 4)));
    }
};

QTEST_MAIN(TestCalendarMarks)
#include "test_calendar_marks.moc"
