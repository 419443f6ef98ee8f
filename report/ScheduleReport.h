#pragma once

#include "ScheduleEntries.h"

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QTextLayout>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace report {

// The report's heading for a range of days ("1999年11月1日（月）～1999年11月30日（火）"), or
// for all records when there is none.
QString rangeText(const std::optional<DayRange>& days);

// The font the report's text is written in, at `pointSize`.
QFont reportFont(qreal pointSize = 10, bool bold = false);

// A4 upright; the report keeps margins of its own inside the page.
QPageLayout reportPageLayout();

// One paragraph of a part, laid out into lines, where it stands in the part.
struct PartParagraph {
    std::unique_ptr<QTextLayout> layout;
    QPointF position;
    QColor colour;
};

// One part of the report laid out alone, in points, as wide as the text of a page: the title,
// or one record (with its day's heading above it when it is the day's first). The pages are
// these parts one below the other.
struct ReportPart {
    std::vector<PartParagraph> paragraphs;
    // The shaded cells of the labels and the frame around a record.
    std::vector<QRectF> shaded;
    std::optional<QRectF> frame;
    // The rule under the title's range line.
    std::optional<qreal> ruleAt;
    // Its text, paragraph after paragraph.
    QString text;
    qreal height = 0;
    // Where the part may break between two pages: the bottom of each of its lines, from its
    // top, ascending. The title and the keys of a record do not break.
    std::vector<qreal> breaks;
    // The line that heads a page on which the part goes on ("2026年12月13日（日）　会議（続き）").
    QString continued;
};

// Lays out the parts of the readable schedule report: a title with the range and the number
// of records, then one heading per day (its date in long form with the weekday) and beneath
// it that day's records, each with its title, both search keys and its whole text. One
// instance serves one thread.
class PartLayout {
public:
    PartLayout();
    ReportPart title(qint64 count, const QString& range) const;
    ReportPart entry(const ScheduleEntry& entry, bool withDayHeading) const;

    // The text area of a page, in points.
    static QSizeF textArea();
    // The height of the continuation line that heads a page beginning inside a record.
    static qreal continuedHeight();

private:
    // Lays `text` out `width` wide at (x, y) into `part`; its height. The bottom of each line
    // goes to `lineBottoms` when given.
    qreal addParagraph(ReportPart& part, const QString& text, const QFont& font,
                       const QColor& colour, QPointF at, qreal width,
                       std::vector<qreal>* lineBottoms = nullptr) const;
    // A fixed-resolution image serves as the layout device, so the layout does not depend on
    // the screen.
    std::unique_ptr<QImage> layoutDevice_;
};

// Paints a page on `painter`, which paints on a whole A4 page of `device`: the parts from
// `top` to `bottom` of the report, the first of them (`parts.front()`, whose top is
// `firstTop`) headed by its continuation line when `continued`, and `pageNumber` ("3")
// at the foot.
struct PageContent {
    qreal top = 0;
    qreal bottom = 0;
    qreal firstTop = 0;
    bool continued = false;
    std::vector<const ReportPart*> parts;
};
void paintPage(QPainter& painter, const QPaintDevice& device, const PageContent& page,
               const QString& pageNumber);

// The number at the foot of page `index` (from 0): "1,234", or "約1,234" on a page shown
// estimated before it is cut. It stands alone: pages go out before the report is cut whole,
// when their total is not known yet.
QString pageNumberText(qint64 index, bool estimated);

} // namespace report
