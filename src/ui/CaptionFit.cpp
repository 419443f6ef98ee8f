#include "ui/CaptionFit.h"

#include "ui/BoundWidgets.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QtMath>

namespace ui {

namespace {

// The smallest size a caption is set in: smaller would no longer be readable.
constexpr int SMALLEST_PIXEL_SIZE = 8;

// A caption as shown: "&" marks the access key and is not drawn, "&&" draws one "&".
QString shownText(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// Where the caption may be drawn: inside the control's frame (a button's bevel is one pixel)
// and inside the part of the control its window shows, less the margin. A label has no edge
// above or below its line, so it keeps its margin at the sides only.
QRect roomOf(const QWidget* control) {
    QRect room = control->rect();
    int vertical = CAPTION_MARGIN;
    if (qobject_cast<const QAbstractButton*>(control)) {
        room.adjust(1, 1, -1, -1);
    } else if (auto* label = qobject_cast<const QLabel*>(control)) {
        room = label->contentsRect();
        vertical = 0;
    }
    const QRect shown(control->mapFromParent(QPoint(0, 0)), control->parentWidget()->size());
    return (room & shown).adjusted(CAPTION_MARGIN, vertical, -CAPTION_MARGIN, -vertical);
}

// The width and height the caption needs beside its text: a check box's indicator, a
// button's picture above or beside it.
QSizeF besideText(const QWidget* control) {
    auto* button = qobject_cast<const QAbstractButton*>(control);
    if (!button)
        return {};
    if (button->inherits("QCheckBox") || button->inherits("QRadioButton"))
        return {qreal(button->iconSize().width() + 8), 0};
    if (!button->icon().isNull())
        return {0, qreal(button->iconSize().height())};
    return {};
}

bool fits(const QFont& font, const QString& text, const QRectF& room, const QSizeF& beside) {
    const QFontMetricsF metrics(font);
    // Heights are measured on a full-height kanji, so that captions of controls of one height
    // come out in one size whatever their letters.
    static const QString fullHeight = QStringLiteral("国");
    return metrics.horizontalAdvance(text) + beside.width() <= room.width() &&
           metrics.tightBoundingRect(fullHeight).height() + beside.height() <= room.height();
}

void fitCaption(QWidget* control, const QString& caption) {
    const QString text = shownText(caption);
    if (text.trimmed().isEmpty() || text.contains(QLatin1Char('\n')))
        return;
    const QRect room = roomOf(control);
    const QSizeF beside = besideText(control);
    QFont font = control->font();
    if (fits(font, text, room, beside))
        return;
    for (int size = QFontInfo(font).pixelSize() - 1; size >= SMALLEST_PIXEL_SIZE; --size) {
        font.setPixelSize(size);
        if (fits(font, text, room, beside))
            break;
    }
    control->setFont(font);
}

// The smallest size of a title bar's type.
constexpr qreal SMALLEST_TITLE_POINT_SIZE = 11;

} // namespace

void fitCaptions(QWidget* window) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        fitCaption(button, button->text());
    for (QLabel* label : window->findChildren<QLabel*>())
        if (!dynamic_cast<BoundLabel*>(label) && !label->wordWrap())
            fitCaption(label, label->text());
}

int titleWidth(const QWidget* window) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    if (QFontInfo(font).pointSizeF() < SMALLEST_TITLE_POINT_SIZE)
        font.setPointSizeF(SMALLEST_TITLE_POINT_SIZE);
    return qCeil(QFontMetricsF(font).horizontalAdvance(window->windowTitle())) + TITLE_BAR_ROOM;
}

int fitTitle(QWidget* window) {
    const int frame = window->frameGeometry().width() - window->width();
    const int width = titleWidth(window) - frame;
    const int wider = width - window->width();
    if (wider <= 0)
        return 0;
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(width);
    else
        window->resize(width, window->height());
    return wider;
}

} // namespace ui
