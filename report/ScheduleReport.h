#pragma once

#include "ScheduleEntries.h"

#include <QPageLayout>
#include <QTextDocument>
#include <memory>
#include <optional>

class QPagedPaintDevice;

namespace report {

// The report's heading for a range of days ("1999年11月1日（月）～1999年11月30日（火）"), or
// for all records when there is none.
QString rangeText(const std::optional<DayRange>& days);

// The readable schedule report: a heading with the range and the number of records, then
// one heading per day (its date in long form with the weekday) and beneath it that day's
// records, each with its title, both search keys and its whole text.
std::unique_ptr<QTextDocument> buildReport(const QVector<ScheduleEntry>& entries,
                                           const QString& range);

// A4 upright; the report keeps margins of its own inside the page.
QPageLayout reportPageLayout();

// Lays the report out on the pages of `device` (a printer or a PDF file) and paints it, with
// page numbers at the foot of each page. An entry is not split where it fits on one page; an
// entry longer than a page goes on at the top of the next, below its date and title and
// "（続き）".
void paintReport(const QTextDocument& report, QPagedPaintDevice* device);

// Writes the report as an A4 PDF file. False when the file cannot be written.
bool saveReportPdf(const QTextDocument& report, const QString& path);

} // namespace report
