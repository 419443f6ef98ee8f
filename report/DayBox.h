#pragma once

#include <QDate>
#include <QLineEdit>
#include <optional>

namespace report {

// A box for one day of the report's range. The user types the day in any form the schedule
// book reads (2026/12/13, ２０２６／１２／１３, 令和8年12月13日, R8/12/13, ...) or picks it
// in a calendar; a day that reads is shown again in long form with its weekday.
class DayBox : public QLineEdit {
    Q_OBJECT

public:
    DayBox(const QDate& day, QWidget* parent);

    // The day typed or picked; nothing when the text is no date.
    std::optional<QDate> day() const;
    void setDay(const QDate& day);

private:
    void showCalendar();
};

} // namespace report
