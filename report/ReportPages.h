#pragma once

#include <QtGlobal>
#include <vector>

namespace report {

// One page: the part of the report, its parts laid out one below the other, from `top` to
// `bottom`. `firstPart` is the part at its top (counted from 0, the title), which begins at
// `firstPartTop`; the page is headed by that part's continuation line when `continued`.
struct PageSlice {
    qreal top = 0;
    qreal bottom = 0;
    qint64 firstPart = 0;
    qreal firstPartTop = 0;
    bool continued = false;
};

// Cuts the report into pages `pageHeight` high as its parts come, one after the other: a
// part that fits on a page is not split (a day's heading is part of its first record), and a
// part longer than a page breaks between two lines and goes on below a continuation line
// `continuedHeight` high.
class Paginator {
public:
    // The first part placed is part `firstPart`, which begins a page.
    Paginator(qreal pageHeight, qreal continuedHeight, qint64 firstPart = 0);

    // Places the next part, `height` high, which may break at `breaks` (line bottoms from
    // its top, ascending); the pages it completes are appended to `completed`.
    void place(qreal height, const std::vector<qreal>& breaks, std::vector<PageSlice>& completed);
    // The last page, once every part is placed.
    PageSlice finish() const;
    // The first part of the page not completed yet.
    qint64 openPageFirstPart() const { return page_.firstPart; }

private:
    qreal room() const;
    bool fits(qreal bottom) const;
    void breakAt(qreal y, bool continued, std::vector<PageSlice>& completed);

    qreal pageHeight_;
    qreal continuedHeight_;
    qreal partTop_ = 0;
    qint64 part_ = 0;
    PageSlice page_;
};

} // namespace report
