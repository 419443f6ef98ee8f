#include "common/FailureLog.h"

#include <QString>

Q_LOGGING_CATEGORY(failureLog, "mirte.failure", QtWarningMsg)

namespace common {

QString reasonOf(const std::exception& failure) {
    // Every failure of the program's own carries its reason as UTF-8.
    return QString::fromUtf8(failure.what());
}

} // namespace common
