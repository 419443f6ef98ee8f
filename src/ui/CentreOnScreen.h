#pragma once

class QWidget;

namespace ui {

// Moves a shown window, frame included, to the middle of its screen's free area. The frame is
// known only once the window exists, so this runs as it is shown.
void centreOnScreen(QWidget* window);

} // namespace ui
