#include "PasswordHandover.h"

#include "common/ReportHandover.h"

#include <cstdlib>
#include <cstring>

namespace report {

QString takeHandedPassword() {
    const QByteArray name = common::REPORT_PASSWORD_VARIABLE.toLocal8Bit();
    char* value = std::getenv(name.constData());
    if (!value)
        return {};
    const QString password = QString::fromLocal8Bit(value);
    // The environment block handed over at start stays readable to the user's own tools
    // (/proc/<pid>/environ) for the life of the process; the text is wiped there too.
    std::memset(value, 0, std::strlen(value));
    unsetenv(name.constData());
    return password;
}

} // namespace report
