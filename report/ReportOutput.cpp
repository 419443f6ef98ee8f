#include "ReportOutput.h"

#include "PagedReport.h"
#include "PdfTextLayer.h"
#include "store/Files.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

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
    // Written beside the target under a name of its own, and renamed over it once whole.
    const QFileInfo target(path);
    QTemporaryFile file(
        target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return OutputOutcome::Failed;
    OutputOutcome outcome;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("ミルテ手帳 スケジュール一覧"));
        pdf.setCreator(QStringLiteral("RUVEVADE"));
        pdf.setPageLayout(reportPageLayout());
        outcome = paintAllPages(report, pdf, progress);
    }
    if (outcome != OutputOutcome::Done)
        return outcome;
    if (!restoreIdeographs(file, reportFont()) || !file.flush() ||
        file.error() != QFileDevice::NoError)
        return OutputOutcome::Failed;
    try {
        store::files::syncPath(file.fileName());
        store::files::renameDurably(file.fileName(), path);
    } catch (const store::StoreError&) {
        return OutputOutcome::Failed;
    }
    file.setAutoRemove(false);
    return OutputOutcome::Done;
}

} // namespace report
