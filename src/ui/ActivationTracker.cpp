/*
 * Maps each change of the application's focus window to a ProgramWindow and calls its activated()
 * only when focus reaches a loaded program window other than the one last activated. Focus on
 * message boxes or other applications finds no program window and changes nothing.
 */
#include "ui/ActivationTracker.h"

#include "ui/ProgramWindow.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {
ProgramWindow* programWindowOf(QWindow* window) {
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return qobject_cast<ProgramWindow*>(widget);
    }
    return nullptr;
}
} // namespace

void ActivationTracker::install() {
    // One tracker, owned by qApp; later calls make no second one.
    static ActivationTracker* tracker = nullptr;
    if (!tracker)
        tracker = new ActivationTracker(qApp);
}

ActivationTracker::ActivationTracker(QObject* parent) : QObject(parent) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            &ActivationTracker::focusWindowChanged);
}

void ActivationTracker::focusWindowChanged(QWindow* window) {
    ProgramWindow* active = programWindowOf(window);
    // Message boxes, other applications (no focus window) and unloading windows change nothing.
    if (!active || active->isUnloaded() || active == lastActive_)
        return;
    // Being a QPointer, this becomes null when that window is destroyed.
    lastActive_ = active;
    active->activated();
}

} // namespace ui
