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

    // Paints page `index` (from 0, below pagesKnown()) on a whole A4 page of `device`.
    void paint(QPainter& painter, const QPaintDevice& device, qint64 index);
    // The text of the records on page `index`, whole, and its continuation line.
    QString pageText(qint64 index);

signals:
    // More pages are cut, the report is complete, or the cutting failed.
    void pagesAdded();

private:
    struct Shared;
    void cut(const std::shared_ptr<Shared>& shared);
    PageSlice page(qint64 index) const;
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
};

} // namespace report
