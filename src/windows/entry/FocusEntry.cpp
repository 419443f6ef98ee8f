#include "windows/entry/FocusEntry.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace entry {

namespace {

class FocusEntryFilter : public QObject {
public:
    FocusEntryFilter(QWidget* widget, std::function<void()> entered, std::function<bool()> quiet)
        : QObject(widget), entered_(std::move(entered)), quiet_(std::move(quiet)) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                !quiet_())
                entered_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> entered_;
    std::function<bool()> quiet_;
};

} // namespace

void onFocusEntry(QWidget* widget, std::function<void()> entered, std::function<bool()> quiet) {
    new FocusEntryFilter(widget, std::move(entered), std::move(quiet));
}

} // namespace entry
