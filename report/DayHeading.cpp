/*
 * Gives a day's heading, "日付なし" for an undated day, and "－" for empty fields.
 */
#include "DayHeading.h"

#include "store/Dates.h"

namespace report {

QString dayHeading(const QDate& date) {
    return date.isValid() ? store::dates::longTextWithHoliday(date) : QStringLiteral("日付なし");
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("－") : text;
}

} // namespace report
