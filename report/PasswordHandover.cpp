#include "PasswordHandover.h"

#include "common/ReportHandover.h"
#include "store/BookKey.h"

#include <cstdlib>
#include <cstring>

namespace report {

QString takeHandedKey() {
    const QByteArray name = common::REPORT_KEY_VARIABLE.toLocal8Bit();
    char* value = std::getenv(name.constData());
    if (!value)
        return {};
    const QString password =
        store::keys::adoptHandedKey(QByteArray::fromRawData(value, qsizetype(std::strlen(value))));
    // The environment block handed over at start stays readable to the user's own tools
    // (/proc/<pid>/environ) for the life of the process; the text is wiped there too.
    std::memset(value, 0, std::strlen(value));
    unsetenv(name.constData());
    return password;
}

} // namespace report
