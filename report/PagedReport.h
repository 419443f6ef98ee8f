#pragma once

#include "ReportPages.h"
#include "ScheduleEntries.h"
#include "ScheduleReport.h"
#include "store/StoreError.h"

#include <QObject>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

class QPainter;
class QPaintDevice;
class QThread;

namespace report {

// What a report shows: the records of a range of days (or of all days) in the database
// file, or records already at hand (what a search found), under a heading.
struct ReportSource {
    QString path;
    QString password;
    std::optional<DayRange> days;
    // Set for records at hand; the database file is then not read.
    std::shared_ptr<const QVector<ScheduleEntry>> entries;
    QString heading;
    // A reader of the file, opened already, for the thread that paints the pages; used by one
    // report at a time. Without it the report opens one.
    std::shared_ptr<EntryLookup> windowLookup = {};
};

// The records of `source`, read into memory (from the database file for a range).
QVector<ScheduleEntry> entriesOf(const ReportSource& source);

// The schedule report cut into pages as it is read. A thread of its own reads the IDs of the
// records in the report's order, then each record, lays it out and cuts the pages; the pages
// cut so far are known at once, and any of them is painted by laying out again only the few
// records on it. Memory grows with the number of pages and records by a few bytes each, never
// with their texts.
//
// Where a page breaks depends on every record before it, so a page beyond those cut so far
// cannot be known exactly before the cut reaches it. Such a page is shown at once all the
// same, estimated: the record that stands at the same place in the book as the page does in
// the pages begins it, and the pages after it are cut from there as they are asked for. Its
// page number reads "約", and the page cut exactly takes its place once the cut gets there.
class PagedReport : public QObject {
    Q_OBJECT

public:
    explicit PagedReport(ReportSource source, QObject* parent = nullptr);
    // Stops the cutting and waits for it.
    ~PagedReport() override;

    const ReportSource& source() const { return source_; }

    // The pages cut so far; all of them once complete().
    qint64 pagesKnown() const;
    bool complete() const;
    // The number of pages, estimated from those cut so far until complete(); 0 before the
    // first page is cut.
    qint64 estimatedPages() const;
    // The number of records the report holds; -1 until their IDs are read.
    qint64 entryCount() const;
    // Waits up to `timeoutMs` until `count` pages are cut (true), or the report is complete
    // or has failed with fewer.
    bool waitForPages(qint64 count, int timeoutMs) const;
    // Why the database file could not be read, once the cutting stopped for it.
    std::optional<store::StoreError> failure() const;

    // Whether page `index` can be painted: it is cut, or it can be estimated (the records'
    // IDs are read, a first page is cut, and the cut has not ended or failed before it).
    bool canShow(qint64 index) const;
    // Whether page `index` is shown estimated, not cut yet.
    bool isEstimated(qint64 index) const;

    // Paints page `index` (from 0, one canShow() allows) on a whole A4 page of `device`.
    void paint(QPainter& painter, const QPaintDevice& device, qint64 index);
    // The text of the records on page `index`, whole, and its continuation line.
    QString pageText(qint64 index);

signals:
    // More pages are cut, the report is complete, or the cutting failed.
    void pagesAdded();

private:
    struct Shared;
    void cut(const std::shared_ptr<Shared>& shared);
    PageSlice page(qint64 index);
    std::optional<PageSlice> cutPage(qint64 index) const;
    PageSlice estimatedPage(qint64 index);
    void startEstimate(qint64 index);
    // Cuts estimated pages until there are more than `wanted`, or the book ends.
    void extendEstimate(size_t wanted);
    std::vector<std::shared_ptr<const ReportPart>> partsOf(const PageSlice& page);
    std::shared_ptr<const ReportPart> part(qint64 index);
    QDate dayOf(qint64 part);
    ScheduleEntry entryAt(qint64 index);

    ReportSource source_;
    std::shared_ptr<Shared> shared_;
    QThread* thread_ = nullptr;

    // Painting, on the window's thread: its own layout, the record reader handed over by the
    // cutting thread, and the parts of the pages painted last.
    PartLayout layout_;
    std::shared_ptr<EntryLookup> lookup_;
    std::shared_ptr<const std::vector<qint64>> ids_;
    struct RecentPart {
        qint64 index;
        QDate day;
        std::shared_ptr<const ReportPart> part;
    };
    std::deque<RecentPart> recentParts_;

    // The pages estimated beyond the cut: `pages` are those from page `firstPage` on, cut
    // from the record estimated to begin it; `pager` goes on cutting them as they are asked for.
    struct Estimate {
        qint64 firstPage = 0;
        std::vector<PageSlice> pages;
        std::optional<Paginator> pager;
        qint64 nextPart = 0;
    };
    std::optional<Estimate> estimate_;
};

} // namespace report
