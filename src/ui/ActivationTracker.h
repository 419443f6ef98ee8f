#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

namespace ui {

class ProgramWindow;

// Runs a window's activation sequence when it becomes the program's active window coming
// from another window of the program, or for the first time. A message box closing, or the
// user returning from another application, runs nothing.
class ActivationTracker : public QObject {
    Q_OBJECT
public:
    // Installed once, for the whole application.
    static void install();

private:
    explicit ActivationTracker(QObject* parent);
    void focusWindowChanged(QWindow* window);

    QPointer<ProgramWindow> lastActive_;
};

} // namespace ui
