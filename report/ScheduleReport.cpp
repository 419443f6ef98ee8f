/*
 * Lays out and paints the printable schedule report. PartLayout turns the title and each record
 * into a ReportPart: paragraphs laid out in points on a fixed 72-dpi image, plus shaded label
 * cells, a frame, a rule and the heights at which the part may be split between pages. paintPage
 * then draws one page from those parts. It scales the painter from points to the device, shifts
 * each part so the page's slice of the report lands below an optional continuation line, and draws
 * only the lines that lie wholly in that slice, with the page number in the lower margin.
 * PageContent holds raw pointers, so the parts must outlive every page that refers to them.
 */
#include "ScheduleReport.h"

#include "DayHeading.h"
#include "common/LineBreaks.h"
#include "store/Dates.h"
#include "ui/JapaneseFonts.h"

#include <QLocale>
#include <QPainter>
#include <QTextLayout>

namespace report {

namespace {

const QString fullWidthBlank = QStringLiteral("　");
const QColor labelBackground(0xee, 0xf1, 0xf6);
const QColor frameColour(0x8a, 0x94, 0xa6);
const QColor headingColour(0x1c, 0x3f, 0x78);

// The report is laid out in points and scaled to the device it is painted on.
constexpr qreal LAYOUT_DPI = 72;
// About 56.7 points on every side of the A4 sheet.
constexpr qreal PAGE_MARGIN = 2 / 2.54 * LAYOUT_DPI; // 2 cm

QString dayText(const QDate& date) {
    return dayHeading(date);
}

// The font of a line the report paints itself, on a painter scaled to points.
QFont paintedFont(int pointSize, bool bold = false) {
    QFont font = reportFont(pointSize, bold);
    // On a painter scaled to 72 dpi one pixel is one point, so a pixel size equal to the point
    // size paints at the same size on screen and on paper.
    font.setPixelSize(pointSize);
    return font;
}

// The record's frame: its border, the padding inside it and its margins.
constexpr qreal FRAME_BORDER = 0.75;
// The 4 points of padding are measured from the inner side of the border, so the border's width is
// added.
constexpr qreal FRAME_INSET = FRAME_BORDER + 4;
constexpr qreal FRAME_TOP_MARGIN = 2;
constexpr qreal FRAME_BOTTOM_MARGIN = 8;
// The table of the title and the keys: the padding of its cells and the space below it.
constexpr qreal CELL_PADDING = 3;
constexpr qreal TABLE_BOTTOM_MARGIN = 4;
// The day's heading's space above and below; a record without one keeps a hair above it.
constexpr qreal HEADING_TOP_MARGIN = 10;
constexpr qreal HEADING_BOTTOM_MARGIN = 4;
// A record that follows another record of the same day gets only this gap instead of a heading.
constexpr qreal HAIR = 1.5;

} // namespace

QFont reportFont(qreal pointSize, bool bold) {
    QFont font;
    font.setFamilies(ui::proportionalGothicFamilies());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QPageLayout reportPageLayout() {
    // The page margins are the report's own (2 cm, with the page number in the lower one).
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString rangeText(const std::optional<DayRange>& days) {
    if (!days)
        return QStringLiteral("すべての予定");
    return store::dates::longTextWithWeekday(days->first) + QStringLiteral("～") +
           store::dates::longTextWithWeekday(days->last);
}

PartLayout::PartLayout() : layoutDevice_(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
    // 72 / 0.0254 ≈ 2834.6, rounded to 2835 dots per metre, so one layout pixel is one point on
    // any screen.
    layoutDevice_->setDotsPerMeterX(qRound(LAYOUT_DPI / 0.0254));
    layoutDevice_->setDotsPerMeterY(qRound(LAYOUT_DPI / 0.0254));
}

QSizeF PartLayout::textArea() {
    // A4 is about 595 × 842 points, which leaves a text area of about 481.6 × 728.6.
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Point);
    return QSizeF(page.width() - 2 * PAGE_MARGIN, page.height() - 2 * PAGE_MARGIN);
}

qreal PartLayout::continuedHeight() {
    // 1.8 line heights of the bold 10-point font leave room around the continuation line before
    // the part's text.
    return QFontMetricsF(paintedFont(10, true)).height() * 1.8;
}

qreal PartLayout::addParagraph(ReportPart& part, const QString& text, const QFont& font,
                               const QColor& colour, QPointF at, qreal width,
                               std::vector<qreal>* lineBottoms) const {
    auto layout = std::make_unique<QTextLayout>(text, font, layoutDevice_.get());
    QTextOption option;
    // Design metrics keep glyph widths unrounded, so lines break at the same places whatever the
    // device's resolution; wrapping anywhere lets a long word, or Japanese text without spaces,
    // break mid-word.
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        // Lines sit relative to the layout's own origin; `at` is kept with the paragraph and added
        // at paint time, and the line bottoms are shifted by at.y() into part coordinates.
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (lineBottoms)
            lineBottoms->push_back(at.y() + height);
    }
    layout->endLayout();
    part.paragraphs.push_back({std::move(layout), at, colour});
    // A newline goes only between paragraphs, so the part's text neither starts nor ends with one.
    if (!part.text.isEmpty())
        part.text += QLatin1Char('\n');
    part.text += text;
    return height;
}

ReportPart PartLayout::title(qint64 count, const QString& range) const {
    ReportPart part;
    const qreal width = textArea().width();
    qreal y = addParagraph(
        part, QStringLiteral("ミルテ手帳") + fullWidthBlank + QStringLiteral("スケジュール一覧"),
        reportFont(18, true), headingColour, {0, 0}, width);
    y += 6;
    y += addParagraph(part,
                      range + fullWidthBlank + fullWidthBlank + QStringLiteral("%1件").arg(count) +
                          fullWidthBlank + fullWidthBlank + QStringLiteral("作成日：") +
                          store::dates::longTextWithWeekday(QDate::currentDate()),
                      reportFont(), Qt::black, {0, y}, width);
    // The rule sits 2 points below the range line, and the next content begins 6 points below that
    // line, so the rule falls between them.
    part.ruleAt = y + 2;
    y += 6;
    if (count == 0)
        y += addParagraph(part, QStringLiteral("該当する予定はありません。"), reportFont(),
                          Qt::black, {0, y}, width);
    // The title adds no break positions, so it is never split across pages.
    part.height = y;
    return part;
}

ReportPart PartLayout::entry(const ScheduleEntry& entry, bool withDayHeading) const {
    ReportPart part;
    const qreal width = textArea().width();
    qreal y = 0;
    if (withDayHeading) {
        y += HEADING_TOP_MARGIN;
        y += addParagraph(part, dayText(entry.date), reportFont(13, true), headingColour, {0, y},
                          width);
        y += HEADING_BOTTOM_MARGIN;
    } else {
        y += HAIR;
    }
    y += FRAME_TOP_MARGIN;
    const qreal frameTop = y;
    y += FRAME_INSET;

    // The title and the keys in a table: a label, shaded, before each value.
    const qreal inner = width - 2 * FRAME_INSET;
    // With the text area about 481.6 wide, inner is about 472.1, label about 75.5 and value about
    // 160.5; key2 gets 472.1 − 151 − 160.5 ≈ 160.5, so both key columns come out equal.
    const qreal label = inner * 0.16;
    const qreal value = inner * 0.34;
    struct Cell {
        QString text;
        qreal width;
        bool isLabel;
        bool bold;
    };
    const std::vector<std::vector<Cell>> rows = {
        {{QStringLiteral("タイトル"), label, true, false},
         {orDash(entry.title), inner - label, false, true}},
        {{QStringLiteral("検索キー１"), label, true, false},
         {orDash(entry.key1), value, false, false},
         {QStringLiteral("検索キー２"), label, true, false},
         {orDash(entry.key2), inner - 2 * label - value, false, false}}};
    for (const std::vector<Cell>& row : rows) {
        qreal x = FRAME_INSET;
        qreal rowHeight = 0;
        // Label cells are added with height 0 and resized below once the tallest cell of the row
        // fixes its height.
        const size_t firstShade = part.shaded.size();
        for (const Cell& cell : row) {
            rowHeight =
                qMax(rowHeight, addParagraph(part, cell.text, reportFont(10, cell.bold), Qt::black,
                                             {x + CELL_PADDING, y + CELL_PADDING},
                                             cell.width - 2 * CELL_PADDING));
            if (cell.isLabel)
                part.shaded.emplace_back(x, y, cell.width, 0);
            x += cell.width;
        }
        rowHeight += 2 * CELL_PADDING;
        for (size_t i = firstShade; i < part.shaded.size(); ++i)
            part.shaded[i].setHeight(rowHeight);
        y += rowHeight;
    }
    y += TABLE_BOTTOM_MARGIN;
    // The first place the record may break is below the table, so the title and keys always stay
    // together on one page.
    part.breaks.push_back(y);

    // The text, its blanks and line breaks kept as written, each line a place to break.
    const QString text =
        entry.text.isEmpty() ? QStringLiteral("（本文なし）") : common::withLineFeeds(entry.text);
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        y += addParagraph(part, paragraph, reportFont(), Qt::black, {FRAME_INSET, y}, inner,
                          &part.breaks);
    y += FRAME_INSET;
    // The rectangle is inset by half the border, because the pen is stroked centred on the edge;
    // this keeps the stroke within the part's width and height.
    part.frame = QRectF(FRAME_BORDER / 2, frameTop + FRAME_BORDER / 2, width - FRAME_BORDER,
                        y - frameTop - FRAME_BORDER);
    y += FRAME_BOTTOM_MARGIN;
    part.height = y;
    // Heads the next page when a page break falls inside this record.
    part.continued =
        dayText(entry.date) + fullWidthBlank + orDash(entry.title) + QStringLiteral("（続き）");
    return part;
}

namespace {

// Paints the lines of `part` that lie within `slice` (in the part's own coordinates), and
// its frame and shading as far as they reach into it. A line that only touches the slice
// belongs to a neighbouring page: it is not drawn here at all, so that the file holds each
// line once.
void paintPart(QPainter& painter, const ReportPart& part, const QRectF& slice) {
    painter.save();
    // The inner save confines the clip to the shading, frame and rule; text is not clipped but
    // filtered line by line below.
    painter.save();
    painter.setClipRect(slice, Qt::IntersectClip);
    for (const QRectF& shade : part.shaded)
        painter.fillRect(shade, labelBackground);
    if (part.frame) {
        painter.setPen(QPen(frameColour, FRAME_BORDER));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*part.frame);
    }
    if (part.ruleAt) {
        painter.setPen(QPen(Qt::gray, 1));
        painter.drawLine(QPointF(0, *part.ruleAt),
                         QPointF(PartLayout::textArea().width(), *part.ruleAt));
    }
    painter.restore();
    for (const PartParagraph& paragraph : part.paragraphs) {
        painter.setPen(paragraph.colour);
        for (int i = 0; i < paragraph.layout->lineCount(); ++i) {
            const QTextLine line = paragraph.layout->lineAt(i);
            const qreal top = paragraph.position.y() + line.y();
            // A line is drawn only when it lies wholly inside the slice, allowing 0.5 points of
            // rounding. For a slice from 50 to 750, a line spanning 49.7 to 63.7 is drawn, while
            // one starting at 49 is left to the previous page.
            if (top + 0.5 < slice.top() || top + line.height() - 0.5 > slice.bottom())
                continue;
            line.draw(&painter, paragraph.position);
        }
    }
    painter.restore();
}

} // namespace

void paintPage(QPainter& painter, const QPaintDevice& device, const PageContent& page,
               const QString& pageNumber) {
    const QSizeF area = PartLayout::textArea();
    // For example, a 600-dpi printer gives a scale of about 8.33, and a 96-dpi screen gives about
    // 1.33.
    const qreal scale = device.logicalDpiY() / LAYOUT_DPI;
    painter.save();
    painter.scale(scale, scale);
    painter.translate(PAGE_MARGIN, PAGE_MARGIN);
    qreal top = 0;
    if (page.continued && !page.parts.empty()) {
        painter.setFont(paintedFont(10, true));
        painter.setPen(headingColour);
        painter.drawText(QRectF(0, 0, area.width(), PartLayout::continuedHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, page.parts.front()->continued);
        top = PartLayout::continuedHeight();
    }
    // partTop tracks each part's top in report coordinates. If page.top is 700 and the first part
    // starts at 650, the part is shifted up by 50 below `top`, and its slice starts 50 points into
    // the part.
    qreal partTop = page.firstTop;
    for (const ReportPart* part : page.parts) {
        painter.save();
        painter.translate(0, top + partTop - page.top);
        paintPart(painter, *part,
                  QRectF(-PAGE_MARGIN, page.top - partTop, area.width() + 2 * PAGE_MARGIN,
                         page.bottom - page.top));
        painter.restore();
        partTop += part->height;
    }
    painter.setFont(paintedFont(9));
    painter.setPen(Qt::black);
    // The number is centred in the upper half of the bottom margin, across the full width of the
    // sheet.
    painter.drawText(
        QRectF(-PAGE_MARGIN, area.height(), area.width() + 2 * PAGE_MARGIN, PAGE_MARGIN / 2),
        Qt::AlignCenter, pageNumber);
    painter.restore();
}

QString pageNumberText(qint64 index, bool estimated) {
    // The English locale groups the thousands with commas, and index 0 is shown as page 1.
    return (estimated ? QStringLiteral("約") : QString()) +
           QLocale(QLocale::English).toString(index + 1);
}

} // namespace report
