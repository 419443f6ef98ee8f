#include "ScheduleReport.h"

#include "common/LineBreaks.h"
#include "store/Dates.h"
#include "ui/JapaneseFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

namespace report {

namespace {

const QString fullWidthBlank = QStringLiteral("　");
const QColor labelBackground(0xee, 0xf1, 0xf6);
const QColor frameColour(0x8a, 0x94, 0xa6);
const QColor headingColour(0x1c, 0x3f, 0x78);

// The report is laid out in points and scaled to the device it is painted on.
constexpr qreal LAYOUT_DPI = 72;
constexpr qreal PAGE_MARGIN = 2 / 2.54 * LAYOUT_DPI; // 2 cm

QString dayText(const QDate& date) {
    return date.isValid() ? store::dates::longTextWithWeekday(date) : QStringLiteral("日付なし");
}

QString orDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("－") : text;
}

QTextCharFormat textFormat(qreal pointSize = 10, bool bold = false,
                           const QColor& colour = Qt::black) {
    QTextCharFormat format;
    format.setFont(reportFont(pointSize, bold));
    format.setForeground(colour);
    return format;
}

// A paragraph at the cursor: in the empty block a document or a frame leaves, or in a new
// block.
void insertParagraph(QTextCursor& cursor, const QString& text, const QTextCharFormat& format,
                     QTextBlockFormat block = {}) {
    if (cursor.block().length() <= 1) {
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(format);
    } else {
        cursor.insertBlock(block, format);
    }
    cursor.insertText(text, format);
}

// The block that stands only to hold a place (before or after a record's frame) keeps a hair
// of space.
void makeHair(QTextCursor& cursor) {
    cursor.setBlockCharFormat(textFormat(1));
}

void insertDayHeading(QTextCursor& cursor, const QDate& date) {
    QTextBlockFormat heading;
    heading.setTopMargin(10);
    heading.setBottomMargin(4);
    insertParagraph(cursor, dayText(date), textFormat(13, true, headingColour), heading);
}

void setCell(QTextTable* table, int row, int column, const QString& text,
             const QTextCharFormat& format, bool label) {
    QTextTableCell cell = table->cellAt(row, column);
    if (label) {
        QTextCharFormat background = cell.format();
        background.setBackground(labelBackground);
        cell.setFormat(background);
    }
    QTextCursor at = cell.firstCursorPosition();
    at.insertText(text, format);
}

// One record: a frame with its title and keys in a small table and its whole text below,
// the text's blanks and line breaks kept as written.
QTextFrame* insertEntry(QTextCursor& cursor, const ScheduleEntry& entry) {
    QTextFrameFormat box;
    box.setBorder(0.75);
    box.setBorderBrush(frameColour);
    box.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    box.setPadding(4);
    box.setTopMargin(2);
    box.setBottomMargin(8);
    QTextFrame* frame = cursor.insertFrame(box);

    QTextTableFormat grid;
    grid.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    grid.setBorder(0);
    grid.setCellPadding(3);
    grid.setCellSpacing(0);
    grid.setBottomMargin(4);
    grid.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 16),
                                    QTextLength(QTextLength::PercentageLength, 34),
                                    QTextLength(QTextLength::PercentageLength, 16),
                                    QTextLength(QTextLength::PercentageLength, 34)});
    QTextTable* table = cursor.insertTable(2, 4, grid);
    table->mergeCells(0, 1, 1, 3);
    const QTextCharFormat plain = textFormat();
    setCell(table, 0, 0, QStringLiteral("タイトル"), plain, true);
    setCell(table, 0, 1, orDash(entry.title), textFormat(10, true), false);
    setCell(table, 1, 0, QStringLiteral("検索キー１"), plain, true);
    setCell(table, 1, 1, orDash(entry.key1), plain, false);
    setCell(table, 1, 2, QStringLiteral("検索キー２"), plain, true);
    setCell(table, 1, 3, orDash(entry.key2), plain, false);

    cursor = frame->lastCursorPosition();
    cursor.setCharFormat(plain);
    cursor.insertText(entry.text.isEmpty() ? QStringLiteral("（本文なし）")
                                           : common::withLineFeeds(entry.text),
                      plain);
    cursor = cursor.document()->rootFrame()->lastCursorPosition();
    makeHair(cursor);
    return frame;
}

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

// The font of a line the report paints itself, on a painter scaled to points.
QFont paintedFont(int pointSize, bool bold = false) {
    QFont font = reportFont(pointSize, bold);
    font.setPixelSize(pointSize);
    return font;
}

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
    layoutDevice_->setDotsPerMeterX(qRound(LAYOUT_DPI / 0.0254));
    layoutDevice_->setDotsPerMeterY(qRound(LAYOUT_DPI / 0.0254));
}

QSizeF PartLayout::textArea() {
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Point);
    return QSizeF(page.width() - 2 * PAGE_MARGIN, page.height() - 2 * PAGE_MARGIN);
}

qreal PartLayout::continuedHeight() {
    return QFontMetricsF(paintedFont(10, true)).height() * 1.8;
}

ReportPart PartLayout::laidOut(std::unique_ptr<QTextDocument> document) const {
    document->documentLayout()->setPaintDevice(layoutDevice_.get());
    document->setUseDesignMetrics(true);
    document->setDocumentMargin(0);
    document->setTextWidth(textArea().width());
    ReportPart part;
    part.height = document->documentLayout()->documentSize().height();
    part.document = std::move(document);
    return part;
}

ReportPart PartLayout::title(qint64 count, const QString& range) const {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(reportFont());
    QTextCursor cursor(document.get());
    QTextBlockFormat first;
    first.setBottomMargin(6);
    cursor.setBlockFormat(first);
    cursor.insertText(QStringLiteral("ミルテ手帳") + fullWidthBlank +
                          QStringLiteral("スケジュール一覧"),
                      textFormat(18, true, headingColour));
    QTextBlockFormat line;
    line.setBottomMargin(6);
    line.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, 100));
    insertParagraph(cursor,
                    range + fullWidthBlank + fullWidthBlank + QStringLiteral("%1件").arg(count) +
                        fullWidthBlank + fullWidthBlank + QStringLiteral("作成日：") +
                        store::dates::longTextWithWeekday(QDate::currentDate()),
                    textFormat(), line);
    if (count == 0)
        insertParagraph(cursor, QStringLiteral("該当する予定はありません。"), textFormat());
    return laidOut(std::move(document));
}

ReportPart PartLayout::entry(const ScheduleEntry& entry, bool withDayHeading) const {
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(reportFont());
    QTextCursor cursor(document.get());
    if (withDayHeading)
        insertDayHeading(cursor, entry.date);
    else
        makeHair(cursor);
    QTextFrame* frame = insertEntry(cursor, entry);
    ReportPart part = laidOut(std::move(document));
    part.breaks = lineBottoms(*part.document, frame);
    part.continued =
        dayText(entry.date) + fullWidthBlank + orDash(entry.title) + QStringLiteral("（続き）");
    return part;
}

void paintPage(QPainter& painter, const QPaintDevice& device, const PageContent& page,
               const QString& pageNumber) {
    const QSizeF area = PartLayout::textArea();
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
    qreal partTop = page.firstTop;
    for (const ReportPart* part : page.parts) {
        painter.save();
        painter.translate(0, top + partTop - page.top);
        // The slice of the part that lies on this page, in the part's own coordinates. The
        // lines that only touch its edges belong to the neighbouring pages: they are not drawn
        // here at all, so that the file holds each line once.
        const QRectF slice(-PAGE_MARGIN, page.top - partTop, area.width() + 2 * PAGE_MARGIN,
                           page.bottom - page.top);
        painter.setClipRect(slice);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice.adjusted(0, 0.5, 0, -0.5);
        part->document->documentLayout()->draw(&painter, context);
        painter.restore();
        partTop += part->height;
    }
    painter.setFont(paintedFont(9));
    painter.setPen(Qt::black);
    painter.drawText(
        QRectF(-PAGE_MARGIN, area.height(), area.width() + 2 * PAGE_MARGIN, PAGE_MARGIN / 2),
        Qt::AlignCenter, pageNumber);
    painter.restore();
}

} // namespace report
