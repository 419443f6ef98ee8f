#pragma once

class QWidget;

namespace ui {

// Sends the key F1 to the program itself, as a real key press to the widget with the focus,
// without waiting: the window with the focus then opens its help topic as if the user had
// pressed F1.
void sendF1();

// Sends F1 to the given window of the program (to its focus widget, or to the window itself),
// for the moments when no window has the focus, as right after a message box closed.
void sendF1To(QWidget* window);

} // namespace ui
