#include "ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace report {

namespace {

// A part of the report that page breaks treat as one: its place, where it may break, and
// how its continuation is headed.
struct Unit {
    qreal top = 0;
    qreal bottom = 0;
    std::vector<qreal> breaks; // line bottoms inside it, ascending
    QString continued;
    bool keepWithNext = false;
};

// The bottom of each line of the frame's own text blocks; tables inside it do not break.
std::vector<qreal> lineBottoms(const QTextDocument& document, QTextFrame* frame) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    std::vector<qreal> bottoms;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* inner = it.currentFrame()) {
            bottoms.push_back(layout->frameBoundingRect(inner).bottom());
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const qreal top = layout->blockBoundingRect(block).top();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i)
            bottoms.push_back(top + lines->lineAt(i).y() + lines->lineAt(i).height());
    }
    return bottoms;
}

std::vector<Unit> unitsOf(const QTextDocument& document) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    std::vector<Unit> units;
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        Unit unit;
        if (QTextFrame* frame = it.currentFrame()) {
            const QRectF rect = layout->frameBoundingRect(frame);
            unit.top = rect.top();
            unit.bottom = rect.bottom();
            unit.breaks = lineBottoms(document, frame);
            unit.continued = frame->frameFormat().stringProperty(CONTINUED_LABEL_PROPERTY);
        } else {
            const QTextBlock block = it.currentBlock();
            const QRectF rect = layout->blockBoundingRect(block);
            unit.top = rect.top();
            unit.bottom = rect.bottom();
            unit.keepWithNext = block.blockFormat().boolProperty(DAY_HEADING_PROPERTY);
        }
        units.push_back(unit);
    }
    return units;
}

class Pager {
public:
    Pager(qreal pageHeight, qreal continuedHeight)
        : pageHeight_(pageHeight), continuedHeight_(continuedHeight) {}

    void place(const Unit& unit, qreal unitTop) {
        if (fits(unit.bottom))
            return;
        const bool startsLater = unitTop > page_.top;
        // Whole on a page of its own: it begins the next page.
        if (startsLater && unit.bottom - unitTop <= pageHeight_) {
            breakAt(unitTop, {});
            return;
        }
        // Longer than a page: it begins here when its first line fits, and breaks between
        // lines, each later page headed by its continuation line.
        if (startsLater && (unit.breaks.empty() || !fits(unit.breaks.front())))
            breakAt(unitTop, {});
        while (!fits(unit.bottom)) {
            qreal cut = page_.top + room();
            for (qreal line : unit.breaks)
                if (line > page_.top && fits(line))
                    cut = line;
            breakAt(cut, unit.continued);
        }
    }

    std::vector<PageSlice> finish(qreal documentBottom) {
        page_.bottom = documentBottom;
        pages_.push_back(page_);
        return std::move(pages_);
    }

private:
    qreal room() const { return pageHeight_ - (page_.continued.isEmpty() ? 0 : continuedHeight_); }
    bool fits(qreal bottom) const { return bottom - page_.top <= room() + 0.5; }
    void breakAt(qreal y, const QString& continued) {
        page_.bottom = y;
        pages_.push_back(page_);
        page_ = PageSlice{y, y, continued};
    }

    qreal pageHeight_;
    qreal continuedHeight_;
    PageSlice page_;
    std::vector<PageSlice> pages_;
};

} // namespace

std::vector<PageSlice> pageSlices(const QTextDocument& laidOut, qreal pageHeight,
                                  qreal continuedHeight) {
    const std::vector<Unit> units = unitsOf(laidOut);
    Pager pager(pageHeight, continuedHeight);
    // A day's heading moves with the entry under it.
    qreal headingTop = -1;
    for (const Unit& unit : units) {
        if (unit.keepWithNext) {
            if (headingTop < 0)
                headingTop = unit.top;
            continue;
        }
        pager.place(unit, headingTop >= 0 ? headingTop : unit.top);
        headingTop = -1;
    }
    return pager.finish(laidOut.documentLayout()->documentSize().height());
}

} // namespace report
