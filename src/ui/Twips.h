#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtMath>

namespace ui {

// Window and control geometry is written in twips (1/1440 inch); at 96 dots per inch that is
// 15 twips to a logical pixel, and Qt's high-DPI scaling does the rest.
constexpr int TWIPS_PER_PIXEL = 15;

inline int twips(int value) {
    return qRound(double(value) / TWIPS_PER_PIXEL);
}
inline int toTwips(int pixels) {
    return pixels * TWIPS_PER_PIXEL;
}
inline QRect twipsRect(int left, int top, int width, int height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
inline QSize twipsSize(int width, int height) {
    return QSize(twips(width), twips(height));
}
inline QPoint twipsPoint(int left, int top) {
    return QPoint(twips(left), twips(top));
}

} // namespace ui
