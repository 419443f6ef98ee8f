#pragma once

#include "ui/ProgramWindow.h"

#include <QPointer>

namespace ui {

// Each window of the program exists at most once. The first access loads it (its constructor
// is the load sequence); closing unloads it.
template <class W> QPointer<W>& windowSlot() {
    static QPointer<W> window;
    return window;
}

// The loaded window, or nullptr when it is not loaded.
template <class W> W* loadedWindow() {
    W* window = windowSlot<W>().data();
    return window && !window->isUnloaded() ? window : nullptr;
}

// The window, loaded now when it was not.
template <class W> W* loadWindow() {
    if (W* window = loadedWindow<W>())
        return window;
    W* window = new W();
    windowSlot<W>() = window;
    return window;
}

// Shows the window (loading it first) and brings it forward; a minimized window stays so.
template <class W> W* showWindow() {
    W* window = loadWindow<W>();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Sets the window to the normal state (loading it first, restoring it when minimized) and
// shows it.
template <class W> W* showWindowNormal() {
    W* window = loadWindow<W>();
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    return showWindow<W>();
}

// Unloads the window; a window that is not loaded is left alone.
template <class W> void unloadWindow() {
    if (W* window = loadedWindow<W>())
        window->close();
}

} // namespace ui
