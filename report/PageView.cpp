/*
 * Paints one page of a PagedReport as a white A4 sheet with a shadow on a dark backdrop, scaled by
 * the zoom. It repaints when the report adds pages and emits pageChanged on each change of page or
 * report.
 */
#include "PageView.h"

#include "PagedReport.h"

#include <QPageSize>
#include <QPainter>

namespace report {

namespace {

// The page's size in this widget's pixels at scale 1.
QSizeF pageSize(const QWidget& widget) {
    // A4 in points times dots per inch over 72; e.g. 595×842 pt at 96 dpi gives about 794×1123
    // pixels.
    return QPageSize(QPageSize::A4).size(QPageSize::Point) * (widget.logicalDpiY() / 72.0);
}

} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::setReport(PagedReport* report) {
    report_ = report;
    page_ = 0;
    if (report_)
        connect(report_, &PagedReport::pagesAdded, this, [this] { update(); });
    update();
    emit pageChanged(page_);
}

void PageView::showPage(qint64 page) {
    // Negative pages clamp to 0; no upper bound is applied here.
    page_ = qMax<qint64>(0, page);
    update();
    emit pageChanged(page_);
}

void PageView::setZoom(qreal zoom) {
    // Zoom is kept within 0.2 to 5, and the widget takes its new size hint at once.
    zoom_ = qBound(0.2, zoom, 5.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

bool PageView::pageReady() const {
    return report_ && report_->canShow(page_);
}

QSize PageView::sizeHint() const {
    // Adds a 12-pixel margin on each side of the page.
    return (pageSize(*this) * zoom_).toSize() + QSize(24, 24);
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    const QSizeF size = pageSize(*this) * zoom_;
    // The sheet is centred across the widget but starts no closer than 12 pixels to the left edge,
    // so a sheet wider than the widget begins at that margin.
    const QRectF sheet(QPointF(qMax(12.0, (width() - size.width()) / 2), 12), size);
    painter.fillRect(sheet.translated(3, 3), Qt::darkGray);
    painter.fillRect(sheet, Qt::white);
    painter.setClipRect(sheet);
    // Until the page can be shown, or after reading failed, a centred note takes the place of the
    // content.
    if (!pageReady()) {
        painter.setPen(Qt::gray);
        painter.drawText(sheet, Qt::AlignCenter,
                         report_ && report_->failure() ? QStringLiteral("読み込めませんでした。")
                                                       : QStringLiteral("ページを準備しています…"));
        return;
    }
    painter.translate(sheet.topLeft());
    // The report paints in page pixels at scale 1, starting from the sheet's corner.
    painter.scale(zoom_, zoom_);
    report_->paint(painter, *this, page_);
}

} // namespace report
