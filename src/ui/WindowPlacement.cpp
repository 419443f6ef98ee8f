#include "ui/WindowPlacement.h"

#include <QLayout>
#include <QWidget>

namespace ui {

void fitToContents(QWidget* window) {
    if (window->testAttribute(Qt::WA_Resized))
        return;
    window->resize(window->sizeHint());
    if (window->layout())
        window->layout()->activate();
}

void placeAboveMainWindow(QWidget* window, const QWidget* mainWindow) {
    if (!mainWindow)
        return;
    // Before it is first shown a window's frame is not known yet; the main window's frame
    // stands in for it, as both carry the same kind of title bar and border.
    const QRect mainFrame = mainWindow->frameGeometry();
    const QRect mainInner = mainWindow->geometry();
    const int frameHeight = mainFrame.height() - mainInner.height();
    fitToContents(window);
    const int outerHeight =
        window->isVisible() ? window->frameGeometry().height() : window->height() + frameHeight;
    window->move(mainFrame.left(), mainFrame.top() - outerHeight);
}

} // namespace ui
