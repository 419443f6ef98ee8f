#pragma once

#include <QDate>
#include <QString>

namespace report {

// The heading of a day's records, alike on the printed page and in the text export: the long
// date with the weekday and, on a public holiday, its name ("2026年5月4日（月・みどりの日）",
// "2026年5月9日（土）"); "日付なし" for the records without a date.
QString dayHeading(const QDate& date);

// A field's text as the printed page and the text export show it: "－" for an empty one.
QString orDash(const QString& text);

} // namespace report
