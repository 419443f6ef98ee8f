#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;

namespace store::calendar {
class CalendarFile;
}

namespace calendar_import {

// Asks over which days the repeating events of a calendar file become entries, one entry per
// occurrence, and says how many entries the import makes before anything is written.
class RepeatRangeDialog : public QDialog {
    Q_OBJECT

public:
    RepeatRangeDialog(const store::calendar::CalendarFile& calendar, QWidget* parent);

    QDate first() const;
    QDate last() const;

private:
    void countEntries();

    const store::calendar::CalendarFile& calendar_;
    QDateEdit* from_;
    QDateEdit* to_;
    QLabel* count_;
};

} // namespace calendar_import
