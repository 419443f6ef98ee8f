#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;

namespace report {

class PagedReport;

// Told after each page painted (pages done, pages in all); false stops the painting.
using PageProgress = std::function<bool(qint64 done, qint64 total)>;

enum class OutputOutcome { Done, Cancelled, Failed };

// Paints every page of `report` on `device` in order, each page once, as it cuts them itself
// from the records read one after the other: the first page goes out at once, whether the
// report has been cut or not, and memory holds only the records of the page being painted.
// The pages painted go to `pages` when given.
OutputOutcome paintAllPages(PagedReport& report, QPagedPaintDevice& device,
                            const PageProgress& progress = {}, qint64* pages = nullptr);

// Writes the report as an A4 PDF file whose text layer holds the records' own characters
// (PdfTextLayer.h). The file appears only once every page is written: a cancel or a failure
// leaves no file (and an older file of that name as it was).
OutputOutcome saveReportPdf(PagedReport& report, const QString& path,
                            const PageProgress& progress = {}, qint64* pages = nullptr);

} // namespace report
