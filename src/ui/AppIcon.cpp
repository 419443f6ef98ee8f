#include "ui/AppIcon.h"

#include <QPainter>

namespace ui {

namespace {

const QColor paper(0xFF, 0xFD, 0xF4);
const QColor outline(0x3A, 0x3A, 0x4A);
const QColor binding(0xC8, 0x2A, 0x2A);
const QColor ring(0x60, 0x60, 0x70);
const QColor day(0x9A, 0xA4, 0xB8);
const QColor markedDay(0xE0, 0x40, 0x30);

// Every figure is laid out on a 32-pixel grid and scaled, so that both sizes keep the same
// drawing; the 16-pixel image leaves out the finer grid.
QPixmap drawBook(int size) {
    QPixmap image(size, size);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const qreal unit = size / 32.0;
    p.scale(unit, unit);
    const bool small = size < 24;

    // The page, with a shadow on its right and bottom edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(QRectF(4, 5, 26, 26), 2, 2);
    p.setPen(QPen(outline, small ? 2.0 : 1.0));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(2.5, 3.5, 26, 26), 2, 2);

    // The binding band across the top.
    p.setPen(Qt::NoPen);
    p.setBrush(binding);
    p.drawRect(QRectF(3, 4, 25, small ? 8 : 7));

    // Two rings through the band.
    p.setPen(QPen(ring, small ? 2.5 : 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 1.5), QPointF(9, 7));
    p.drawLine(QPointF(22, 1.5), QPointF(22, 7));

    // The days: three rows of four on the large image, two rows of three on the small one.
    p.setPen(Qt::NoPen);
    const int rows = small ? 2 : 3;
    const int columns = small ? 3 : 4;
    const QSizeF cell = small ? QSizeF(6, 6) : QSizeF(5, 4);
    const qreal gap = small ? 2.0 : 1.0;
    const QPointF first = small ? QPointF(5, 15) : QPointF(4, 13);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool marked = small ? (r == 1 && c == 1) : (r == 1 && c == 2);
            p.setBrush(marked ? markedDay : day);
            p.drawRect(
                QRectF(first + QPointF(c * (cell.width() + gap), r * (cell.height() + gap)), cell));
        }
    }
    return image;
}

} // namespace

QPixmap applicationIconImage(int size) {
    return drawBook(size);
}

QIcon applicationIcon() {
    QIcon icon;
    icon.addPixmap(drawBook(32));
    icon.addPixmap(drawBook(16));
    return icon;
}

} // namespace ui
