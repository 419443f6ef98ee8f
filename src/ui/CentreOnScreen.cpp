/*
 * Moves a window by the offset between its frame's centre and its screen's free area's centre.
 */
#include "ui/CentreOnScreen.h"

#include <QScreen>
#include <QWidget>

namespace ui {

void centreOnScreen(QWidget* window) {
    if (const QScreen* shownOn = window->screen())
        window->move(window->pos() + shownOn->availableGeometry().center() -
                     window->frameGeometry().center());
}

} // namespace ui
