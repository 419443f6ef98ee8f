/*
 * Paints a report onto a paged device in one pass that streams as it goes. Records come one at a
 * time, from the source's list or from the book, and a ReportCutter places the title and then each
 * record. PagePainter paints each page as soon as the cutter completes it and drops the parts that
 * lie only on painted pages. saveReportPdf runs this pass into a temporary file beside the target,
 * rewrites its text layer, syncs it and renames it over the target.
 */
#include "ReportOutput.h"

#include "PagedReport.h"
#include "PdfTextLayer.h"
#include "ReportCutter.h"
#include "store/Files.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <deque>

namespace report {

namespace {

// Hands the records of `source`, in the report's order, to `each` until it returns false.
void forEachRecord(const ReportSource& source,
                   const std::function<bool(const ScheduleEntry&)>& each) {
    // With no list in the source, the records are read from the book by path, password and days. A
    // StoreError thrown while reading ends paintAllPages as Failed.
    if (!source.entries) {
        forEachEntry(source.path, source.password, source.days, each);
        return;
    }
    for (const ScheduleEntry& entry : *source.entries)
        if (!each(entry))
            return;
}

// Paints the pages of a report on a device as they are cut, each once, keeping only the
// parts of the page not painted yet.
class PagePainter {
public:
    PagePainter(QPainter& painter, QPagedPaintDevice& device, PagedReport& report,
                const PageProgress& progress)
        : painter_(painter), device_(device), report_(report), progress_(progress) {}

    // Takes the part just placed, then paints the pages completed; false once stopped.
    bool take(std::shared_ptr<const ReportPart> part, const ReportCutter& cutter) {
        parts_.push_back(std::move(part));
        if (!paintCompleted())
            return false;
        // Parts before the open page's first part lie only on painted pages, so they are released.
        // With firstKept_ at 4 and the open page starting at part 7, three parts are popped.
        while (firstKept_ < cutter.openPageFirstPart()) {
            parts_.pop_front();
            ++firstKept_;
        }
        return true;
    }
    bool paintCompleted() {
        for (const PageSlice& slice : completed_)
            if (!paint(slice))
                return false;
        completed_.clear();
        return true;
    }

    // Filled by the cutter as it places parts, and emptied by paintCompleted once every page in it
    // is painted.
    std::vector<PageSlice> completed_;
    OutputOutcome outcome = OutputOutcome::Done;
    qint64 done = 0;

private:
    bool paint(const PageSlice& slice) {
        // The device already has its first page, so a new page is requested only from the second
        // page on.
        if (done > 0 && !device_.newPage()) {
            outcome = OutputOutcome::Failed;
            return false;
        }
        PageContent content{slice.top, slice.bottom, slice.firstPartTop, slice.continued, {}};
        qreal top = slice.firstPartTop;
        // parts_ holds parts from firstKept_ on, so part n is at index n - firstKept_. Parts are
        // taken while the next one starts above the bottom: with firstPartTop 0, bottom 100 and
        // heights 60 and 50, the parts at 0 and 60 are taken.
        for (qint64 part = slice.firstPart;
             part - firstKept_ < qint64(parts_.size()) && top < slice.bottom; ++part) {
            content.parts.push_back(parts_[size_t(part - firstKept_)].get());
            top += content.parts.back()->height;
        }
        paintPage(painter_, device_, content, pageNumberText(done, false));
        ++done;
        // The total is the preview's estimate until this pass has gone beyond it.
        if (progress_ && !progress_(done, qMax(done, report_.estimatedPages()))) {
            outcome = OutputOutcome::Cancelled;
            return false;
        }
        return true;
    }

    QPainter& painter_;
    QPagedPaintDevice& device_;
    PagedReport& report_;
    const PageProgress& progress_;
    std::deque<std::shared_ptr<const ReportPart>> parts_;
    qint64 firstKept_ = 0;
};

} // namespace

OutputOutcome paintAllPages(PagedReport& report, QPagedPaintDevice& device,
                            const PageProgress& progress, qint64* pages) {
    // The title counts the records: the preview's reading of their IDs tells how many.
    while (report.entryCount() < 0 && !report.failure())
        report.waitForPages(1, 50);
    if (report.failure())
        return OutputOutcome::Failed;
    QPainter painter;
    if (!painter.begin(&device))
        return OutputOutcome::Failed;
    PagePainter output(painter, device, report, progress);
    try {
        // A cutter of its own cuts the report anew from part 0 on every pass, apart from the
        // preview's cutting.
        ReportCutter cutter;
        bool going = output.take(
            cutter.placeTitle(report.entryCount(), report.source().heading, output.completed_),
            cutter);
        if (going)
            forEachRecord(report.source(), [&](const ScheduleEntry& entry) {
                going = output.take(cutter.placeEntry(entry, output.completed_), cutter);
                return going;
            });
        // Only a pass that was not stopped adds the still open last page, which the cutter hands
        // over only through finish().
        if (going) {
            output.completed_.push_back(cutter.finish());
            output.paintCompleted();
        }
    } catch (const store::StoreError&) {
        // Pages painted before the failure stay counted in done and still go to pages.
        output.outcome = OutputOutcome::Failed;
    }
    if (pages)
        *pages = output.done;
    if (output.outcome == OutputOutcome::Done && !painter.end())
        return OutputOutcome::Failed;
    return output.outcome;
}

OutputOutcome saveReportPdf(PagedReport& report, const QString& path, const PageProgress& progress,
                            qint64* pages) {
    // Written beside the target under a name of its own, and renamed over it once whole.
    const QFileInfo target(path);
    // For the target /a/report.pdf the file is /a/.report.pdf followed by six random characters.
    // Because it sits in the same directory, it can be renamed over the target.
    QTemporaryFile file(
        target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!file.open())
        return OutputOutcome::Failed;
    OutputOutcome outcome;
    {
        // The writer lives only inside this block, so it is gone before restoreIdeographs reads
        // the file.
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("ミルテ手帳 スケジュール一覧"));
        pdf.setCreator(QStringLiteral("RUVEVADE"));
        pdf.setPageLayout(reportPageLayout());
        outcome = paintAllPages(report, pdf, progress, pages);
    }
    // On a cancel or a failure the temporary file is still set to remove itself, so the target
    // stays as it was.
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
    // Auto-remove is turned off only after the rename succeeds; every earlier return leaves it on.
    file.setAutoRemove(false);
    return OutputOutcome::Done;
}

} // namespace report
