#include "ui/HelpKey.h"

#include "ui/HelpViewer.h"
#include "ui/ProgramWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace ui {

void HelpKey::install(std::function<QString()> helpFile) {
    static HelpKey* key = nullptr;
    if (!key)
        key = new HelpKey(std::move(helpFile), qApp);
}

HelpKey::HelpKey(std::function<QString()> helpFile, QObject* parent)
    : QObject(parent), helpFile_(std::move(helpFile)) {
    qApp->installEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the window object first and then the widget with the focus; the
    // widget's turn is taken, once, and the key goes no further.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    if (key->isAutoRepeat())
        return true;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    const auto* programWindow = qobject_cast<const ProgramWindow*>(window);
    // A window of the report program names its topic in a property of the same name.
    const int topic =
        programWindow ? programWindow->HelpContextID : window->property("HelpContextID").toInt();
    HelpViewer::showTopic(helpFile_(), topic);
    return true;
}

} // namespace ui
