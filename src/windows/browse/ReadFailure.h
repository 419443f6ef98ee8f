#pragma once

#include <functional>
#include <initializer_list>

// Runs every step that reads the schedule into the browse window; a step that fails is passed
// over, and the first failure is then shown to the user, so that the window stays open with
// whatever could be read. True when every step ran.
bool readShowingFailure(std::initializer_list<std::function<void()>> steps);
