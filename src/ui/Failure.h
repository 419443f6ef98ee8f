#pragma once

#include <functional>
#include <initializer_list>

namespace ui {

// The ways a window's handler meets a failure of the store (or anything else it calls). Each
// caught failure's reason goes to the failure log.

// Runs the steps; the first failure ends them without a word. True when every step ran.
bool stopSilently(const std::function<void()>& steps);

// Runs the steps; the first failure ends them and shows the handler's message. True when
// every step ran.
bool stopWithMessage(const std::function<void()>& steps, const std::function<void()>& message);

// Tries every step on its own; a failing step is passed over.
void tryEveryStep(std::initializer_list<std::function<void()>> steps);

// Runs every step that reads the schedule into a window; a step that fails is passed over,
// and the first failure is then shown to the user, so that the window stays open with
// whatever could be read. True when every step ran.
bool readShowingFailure(std::initializer_list<std::function<void()>> steps);

} // namespace ui
