#pragma once

class QWidget;

namespace ui {

// Gives a window that is being loaded the size of its contents (menu bar and client area),
// unless it has a size already.
void fitToContents(QWidget* window);

// Places a window that is being loaded directly on top of the main window: the same left
// edge, and its lower edge on the main window's upper edge. Without a main window (nullptr)
// it stays where it is.
void placeAboveMainWindow(QWidget* window, const QWidget* mainWindow);

} // namespace ui
