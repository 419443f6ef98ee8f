#pragma once

#include <functional>

class QWidget;

namespace entry {

// Runs `entered` whenever the focus enters `widget` by the user (click, Tab, a shortcut) or by
// the program, but not when the focus only comes back with its window (after a message box
// closed, or from another application) or after a popup, and not while `quiet` returns true.
void onFocusEntry(QWidget* widget, std::function<void()> entered, std::function<bool()> quiet);

} // namespace entry
