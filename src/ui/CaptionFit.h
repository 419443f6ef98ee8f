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

} // namespace ui
