#pragma once

#include <functional>

class QWidget;

namespace entry {

// Runs `entered` whenever the focus enters `widget` by the user (click, Tab, a shortcut) or by
// the program, but not when the focus only comes back with its window (after a message box
// closed, or from another application) or after a popup, and not while `quiet` returns true.
void onFocusEntry(QWidget* widget, std::function<void()> entered, std::function<bool()> quiet);

// Runs `left` whenever the focus leaves `widget` for another control of its window (Tab, a
// click elsewhere, the program), but not when only its window loses the focus (a message box,
// another window or application) or a popup opens, and not while `quiet` returns true.
void onFocusExit(QWidget* widget, std::function<void()> left, std::function<bool()> quiet);

// Gives the focus back to `widget` after it has just been moved away, and drops the mouse
// press that moved it, if one is still to be delivered, so that the control pressed does not
// act: a button is not clicked, a day is not picked.
void takeFocusBack(QWidget* widget);

} // namespace entry
