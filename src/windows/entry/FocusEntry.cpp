/*
 * Provides small event-filter helpers. A FocusChangeFilter is owned by the widget it watches and
 * calls its handler on one focus event type, skipping window-activation and popup reasons as well
 * as any time quiet() is true. A PendingPressDrop is owned by a window and filters every event of
 * the application. It swallows mouse presses and double clicks aimed at that window's widgets,
 * then removes itself and is deleted from a queued call, so it lasts only until the event loop
 * next runs.
 */
#include "windows/entry/FocusEntry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace entry {

namespace {

// Runs a handler when `widget` gains or loses the focus, as `onFocusEntry` and `onFocusExit`
// describe.
class FocusChangeFilter : public QObject {
public:
    FocusChangeFilter(QWidget* widget, QEvent::Type type, std::function<void()> handler,
                      std::function<bool()> quiet)
        : QObject(widget), type_(type), handler_(std::move(handler)), quiet_(std::move(quiet)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                !quiet_())
                handler_();
        }
        // The event always passes on; the filter only observes the focus change.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
    std::function<bool()> quiet_;
};

// Drops the mouse presses in `window` until the event loop next runs: a press that is being
// delivered now does not reach its control.
class PendingPressDrop : public QObject {
public:
    explicit PendingPressDrop(QWidget* window) : QObject(window), window_(window) {
        qApp->installEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                qApp->removeEventFilter(this);
                deleteLater();
            },
            Qt::QueuedConnection);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Returning true drops the press. Presses aimed at other windows, and events sent to
        // objects that are not widgets, pass through.
        return widget && widget->window() == window_;
    }

private:
    QWidget* window_;
};

} // namespace

void onFocusEntry(QWidget* widget, std::function<void()> entered, std::function<bool()> quiet) {
    // The filter is parented to the widget, so it dies with it; each call adds one more filter.
    new FocusChangeFilter(widget, QEvent::FocusIn, std::move(entered), std::move(quiet));
}

void onFocusExit(QWidget* widget, std::function<void()> left, std::function<bool()> quiet) {
    new FocusChangeFilter(widget, QEvent::FocusOut, std::move(left), std::move(quiet));
}

void takeFocusBack(QWidget* widget) {
    new PendingPressDrop(widget->window());
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace entry
