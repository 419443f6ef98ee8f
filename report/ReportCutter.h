#pragma once

#include "ReportPages.h"
#include "ScheduleReport.h"

#include <memory>

namespace report {

// Lays out the parts of a report one after the other, in the report's order, and cuts them
// into pages: the title first, then each record, headed by its day when it is the day's first.
class ReportCutter {
public:
    ReportCutter();

    // Lays out the title over `count` records, or the next record, and places it; the pages
    // it completes are appended to `completed`.
    std::shared_ptr<const ReportPart> placeTitle(qint64 count, const QString& heading,
                                                 std::vector<PageSlice>& completed);
    std::shared_ptr<const ReportPart> placeEntry(const ScheduleEntry& entry,
                                                 std::vector<PageSlice>& completed);
    // The last page, once every part is placed.
    PageSlice finish() const { return pager_.finish(); }
    // The first part of the page not completed yet: those before it are on completed pages.
    qint64 openPageFirstPart() const { return pager_.openPageFirstPart(); }

private:
    std::shared_ptr<const ReportPart> place(ReportPart part, std::vector<PageSlice>& completed);

    PartLayout layout_;
    Paginator pager_;
    QDate previousDay_;
    bool anyEntry_ = false;
};

} // namespace report
