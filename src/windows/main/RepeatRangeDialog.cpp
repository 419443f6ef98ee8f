/*
 * Shows two date edits, seeded from the calendar's default first and last days. Any change of
 * either date unfolds the repeating events over the new range and updates the entry count shown.
 * After the dialog is accepted, first and last return the dates picked. The calendar is held by
 * reference, so the CalendarFile must outlive the dialog.
 */
#include "windows/main/RepeatRangeDialog.h"

#include "store/calendar/CalendarFile.h"
#include "ui/MessageBox.h"
#include "windows/main/CalendarImportTexts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace calendar_import {

RepeatRangeDialog::RepeatRangeDialog(const store::calendar::CalendarFile& calendar, QWidget* parent)
    : QDialog(parent), calendar_(calendar) {
    setWindowTitle(ui::APP_TITLE);
    setObjectName(QStringLiteral("repeatRangeDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("繰り返しの予定は、次の期間の１回ごとに１件の予定にします。"), this));

    auto* days = new QFormLayout;
    from_ = new QDateEdit(calendar.defaultFirst(), this);
    to_ = new QDateEdit(calendar.defaultLast(), this);
    for (QDateEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setCalendarPopup(true);
        // Every date change recomputes all occurrences for the whole range.
        connect(edit, &QDateEdit::dateChanged, this, &RepeatRangeDialog::countEntries);
    }
    from_->setObjectName(QStringLiteral("from"));
    to_->setObjectName(QStringLiteral("to"));
    days->addRow(QStringLiteral("開始日："), from_);
    days->addRow(QStringLiteral("終了日："), to_);
    layout->addLayout(days);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("entryCount"));
    layout->addWidget(count_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("読み込む"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dates set in the constructor come before the connections, so the count is filled in here
    // once.
    countEntries();
}

QDate RepeatRangeDialog::first() const {
    return from_->date();
}

QDate RepeatRangeDialog::last() const {
    return to_->date();
}

void RepeatRangeDialog::countEntries() {
    // The total counts single entries plus occurrences. Example: 5 single and 12 repeated entries
    // show 17 in all, 12 of them repeated.
    const store::calendar::Occurrences repeated = calendar_.occurrences(first(), last());
    const qsizetype count = qsizetype(repeated.entries.size());
    count_->setText(
        entryCountText(qsizetype(calendar_.single().size()) + count, count, repeated.eventsCut));
}

} // namespace calendar_import
