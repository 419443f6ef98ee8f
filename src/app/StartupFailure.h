#pragma once

#include <QString>
#include <stdexcept>

namespace app {

// A step of the start-up sequence that could not be done; start-up stops and tells the user.
class StartupFailure : public std::runtime_error {
public:
    explicit StartupFailure(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Start-up ends here: the user has already been told why, or chose it.
class StartupEnded : public std::runtime_error {
public:
    explicit StartupEnded(const QString& what) : std::runtime_error(what.toStdString()) {}
};

} // namespace app
