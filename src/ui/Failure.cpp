#include "ui/Failure.h"

#include <exception>

namespace ui {

bool stopSilently(const std::function<void()>& steps) {
    try {
        steps();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool stopWithMessage(const std::function<void()>& steps, const std::function<void()>& message) {
    if (stopSilently(steps))
        return true;
    message();
    return false;
}

void tryEveryStep(std::initializer_list<std::function<void()>> steps) {
    for (const auto& step : steps)
        stopSilently(step);
}

} // namespace ui
