/*
 * Lays out each report part with PartLayout, hands its height and break points to the Paginator,
 * and returns it as a shared, unchangeable value. The title must be placed first, because the
 * paginator numbers parts in the order they arrive.
 */
#include "ReportCutter.h"

namespace report {

ReportCutter::ReportCutter()
    : pager_(PartLayout::textArea().height(), PartLayout::continuedHeight()) {}

std::shared_ptr<const ReportPart> ReportCutter::place(ReportPart part,
                                                      std::vector<PageSlice>& completed) {
    pager_.place(part.height, part.breaks, completed);
    return std::make_shared<const ReportPart>(std::move(part));
}

std::shared_ptr<const ReportPart> ReportCutter::placeTitle(qint64 count, const QString& heading,
                                                           std::vector<PageSlice>& completed) {
    return place(layout_.title(count, heading), completed);
}

std::shared_ptr<const ReportPart> ReportCutter::placeEntry(const ScheduleEntry& entry,
                                                           std::vector<PageSlice>& completed) {
    // The first record always gets a day heading, since previousDay_ means nothing before it.
    // After that a heading comes only when the date changes: dates 1, 1, 2 give heading, none,
    // heading.
    const bool firstOfDay = !anyEntry_ || entry.date != previousDay_;
    anyEntry_ = true;
    previousDay_ = entry.date;
    return place(layout_.entry(entry, firstOfDay), completed);
}

} // namespace report
