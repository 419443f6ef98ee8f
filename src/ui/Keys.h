#pragma once

namespace ui {

// Sends the key F1 to the program itself, as a real key press to the widget with the focus,
// without waiting: the window with the focus then opens its help topic as if the user had
// pressed F1.
void sendF1();

} // namespace ui
