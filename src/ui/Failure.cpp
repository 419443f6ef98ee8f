/*
 * Runs handler steps under a try that turns a thrown std::exception into its logged reason; each
 * public function applies this in its own way: stop quietly, stop with a message, try each step,
 * or gather the first failure.
 */
#include "ui/Failure.h"

#include "common/FailureLog.h"
#include "ui/MessageBox.h"

#include <QString>
#include <exception>
#include <optional>

namespace ui {

namespace {

// Runs one step; its failure's reason, logged, when it fails.
std::optional<QString> failureOf(const std::function<void()>& step) {
    // Only std::exception is caught; any other thrown type passes out to the caller.
    try {
        step();
        return std::nullopt;
    } catch (const std::exception& e) {
        const QString reason = common::reasonOf(e);
        qCInfo(failureLog) << "handled:" << reason;
        return reason;
    }
}

} // namespace

bool stopSilently(const std::function<void()>& steps) {
    return !failureOf(steps);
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

bool readShowingFailure(std::initializer_list<std::function<void()>> steps) {
    std::optional<QString> first;
    for (const auto& step : steps) {
        std::optional<QString> failure = failureOf(step);
        // Later failures are still logged, but only the first is kept for the message.
        if (failure && !first)
            first = failure;
    }
    if (!first)
        return true;
    messageBox(QMessageBox::Warning, ERROR_TITLE,
               QStringLiteral("スケジュールを読み込めません。\r\n") + *first);
    return false;
}

} // namespace ui
