#include "ReportPages.h"

namespace report {

Paginator::Paginator(qreal pageHeight, qreal continuedHeight, qint64 firstPart)
    : pageHeight_(pageHeight), continuedHeight_(continuedHeight),
      part_(firstPart), page_{0, 0, firstPart, 0, false} {}

qreal Paginator::room() const {
    return pageHeight_ - (page_.continued ? continuedHeight_ : 0);
}

bool Paginator::fits(qreal bottom) const {
    return bottom - page_.top <= room() + 0.5;
}

void Paginator::breakAt(qreal y, bool continued, std::vector<PageSlice>& completed) {
    page_.bottom = y;
    completed.push_back(page_);
    page_ = PageSlice{y, y, part_, partTop_, continued};
}

void Paginator::place(qreal height, const std::vector<qreal>& breaks,
                      std::vector<PageSlice>& completed) {
    const qreal top = partTop_;
    const qreal bottom = top + height;
    if (!fits(bottom)) {
        const bool startsLater = top > page_.top;
        if (startsLater && height <= pageHeight_) {
            // Whole on a page of its own: it begins the next page.
            breakAt(top, false, completed);
        } else {
            // Longer than a page: it begins here when its first line fits, and breaks between
            // lines, each later page headed by its continuation line.
            if (startsLater && (breaks.empty() || !fits(top + breaks.front())))
                breakAt(top, false, completed);
            while (!fits(bottom)) {
                qreal cut = page_.top + room();
                for (qreal line : breaks)
                    if (top + line > page_.top && fits(top + line))
                        cut = top + line;
                breakAt(cut, true, completed);
            }
        }
    }
    page_.bottom = bottom;
    partTop_ = bottom;
    ++part_;
}

PageSlice Paginator::finish() const {
    return page_;
}

} // namespace report
