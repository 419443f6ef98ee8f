#pragma once

#include <QLoggingCategory>
#include <exception>

// Failures the program meets and handles: a failure passed over or turned into a message
// leaves its reason here. Only warnings show by default; QT_LOGGING_RULES="mirte.failure=true"
// shows every reason. A reason names what failed, never a password or the text of an entry.
Q_DECLARE_LOGGING_CATEGORY(failureLog)

namespace common {

// The reason a caught failure gives.
QString reasonOf(const std::exception& failure);

} // namespace common
