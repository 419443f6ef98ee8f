/*
 * Draws the four record-button icons in code. picture() builds a QIcon from the same drawing at 1,
 * 2 and 3 pixels per unit. drawPicture lays out a triangle and an optional bar from left to right
 * on a 16-unit square, advancing x after each shape.
 */
#include "windows/entry/NavigationPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace entry {

namespace {

enum class Points { Left, Right };
enum class Bar { None, Before, After };

constexpr int SIZE = 16;

// Draws the picture on a 16-unit grid at `scale` pixels per unit, so that it stays sharp on
// high-resolution screens.
QPixmap drawPicture(Points points, Bar bar, int scale) {
    QPixmap pixmap(SIZE * scale, SIZE * scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x20));

    // The triangle is 6 units wide and 10 high; with a bar the pair is centred together.
    const qreal triangleWidth = 6;
    const qreal barWidth = 2;
    const qreal gap = 1;
    const qreal total = bar == Bar::None ? triangleWidth : triangleWidth + gap + barWidth;
    // Centres the shapes horizontally. With a bar, total = 6 + 1 + 2 = 9, so x starts at 3.5: the
    // bar spans 3.5 to 5.5 and the triangle 6.5 to 12.5. Without a bar, x = 5 and the triangle
    // spans 5 to 11.
    qreal x = (SIZE - total) / 2;
    const qreal top = 3;
    const qreal bottom = 13;

    auto drawBar = [&] {
        painter.drawRect(QRectF(x, top, barWidth, bottom - top));
        x += barWidth + gap;
    };
    auto drawTriangle = [&] {
        // The middle is (3 + 13) / 2 = 8, the height at which the triangle's tip sits.
        const qreal middle = (top + bottom) / 2;
        QPolygonF triangle;
        // A left-pointing triangle has its tip at x and its base on the right edge; a
        // right-pointing one has its base at x.
        if (points == Points::Left)
            triangle << QPointF(x, middle) << QPointF(x + triangleWidth, top)
                     << QPointF(x + triangleWidth, bottom);
        else
            triangle << QPointF(x, top) << QPointF(x + triangleWidth, middle) << QPointF(x, bottom);
        painter.drawPolygon(triangle);
        x += triangleWidth + gap;
    };

    if (bar == Bar::Before)
        drawBar();
    drawTriangle();
    if (bar == Bar::After)
        drawBar();
    return pixmap;
}

QIcon picture(Points points, Bar bar) {
    QIcon icon;
    // QIcon picks the pixmap nearest the size it is asked to draw at, so each screen scale gets a
    // drawing made for it.
    for (int scale : {1, 2, 3})
        icon.addPixmap(drawPicture(points, bar, scale));
    return icon;
}

} // namespace

QIcon firstRecordPicture() {
    return picture(Points::Left, Bar::Before);
}

QIcon previousRecordPicture() {
    return picture(Points::Left, Bar::None);
}

QIcon nextRecordPicture() {
    return picture(Points::Right, Bar::None);
}

QIcon lastRecordPicture() {
    return picture(Points::Right, Bar::After);
}

} // namespace entry
