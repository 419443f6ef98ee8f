#pragma once

class QWidget;

namespace ui {

// The space, in pixels, that a caption keeps from its control's edges.
constexpr int CAPTION_MARGIN = 2;

// Makes the caption of each button, check box and label of `window` fit inside its control
// with a visible margin. The controls keep their places and sizes; a caption that does not fit
// at its control's font gets the largest smaller size of the same face that does. Labels bound
// to data are left alone, as they show the records' values.
void fitCaptions(QWidget* window);

// The room a title bar takes beside its window's title, in pixels: the icon and the buttons at
// its sides, and the space between them and the title.
constexpr int TITLE_BAR_ROOM = 96;

// The least outer width of `window` at which its title bar shows the whole title, set in the
// type desktop title bars use: the system's title type, bold, at least 11 point.
int titleWidth(const QWidget* window);

// Widens `window` to titleWidth when it is narrower, so that its title is not cut short; its
// controls keep their places. Returns how many pixels wider it became.
int fitTitle(QWidget* window);

} // namespace ui
