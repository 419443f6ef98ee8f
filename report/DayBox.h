#pragma once

#include <QDate>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <optional>

namespace store {
class Database;
}

namespace report {

// A box for one day of the report's range. The user types the day in any form the schedule
// book reads (2026/12/13, ２０２６／１２／１３, 令和8年12月13日, R8/12/13, ...) or picks it
// in a calendar; a day that reads is shown again in long form with its weekday. The calendar
// marks the holidays and, read through the book it opens while it is shown, the days that
// hold entries.
class DayBox : public QLineEdit {
    Q_OBJECT

public:
    using BookOpener = std::function<std::unique_ptr<store::Database>()>;

    DayBox(const QDate& day, BookOpener openBook, QWidget* parent);

    // The day typed or picked; nothing when the text is no date.
    std::optional<QDate> day() const;
    void setDay(const QDate& day);

private:
    void showCalendar();

    BookOpener openBook_;
};

} // namespace report
