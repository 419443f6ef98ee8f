#include "ReportOutput.h"

#include "PagedReport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

OutputOutcome paintAllPages(PagedReport& report, QPagedPaintDevice& device,
                            const PageProgress& progress) {
    QPainter painter;
    if (!painter.begin(&device))
        return OutputOutcome::Failed;
    const qint64 total = report.pagesKnown();
    for (qint64 page = 0; page < total; ++page) {
        if (page > 0 && !device.newPage())
            return OutputOutcome::Failed;
        report.paint(painter, device, page);
        if (progress && !progress(page + 1, total))
            return OutputOutcome::Cancelled;
    }
    return painter.end() ? OutputOutcome::Done : OutputOutcome::Failed;
}

OutputOutcome saveReportPdf(PagedReport& report, const QString& path,
                            const PageProgress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return OutputOutcome::Failed;
    OutputOutcome outcome;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("ミルテ手帳 スケジュール一覧"));
        pdf.setCreator(QStringLiteral("RUVEVADE"));
        pdf.setPageLayout(reportPageLayout());
        outcome = paintAllPages(report, pdf, progress);
    }
    if (outcome != OutputOutcome::Done) {
        file.cancelWriting();
        return outcome;
    }
    return file.commit() ? OutputOutcome::Done : OutputOutcome::Failed;
}

} // namespace report
