#include "windows/password/DB_PASWARD_SET.h"

DB_PASWARD_SET::DB_PASWARD_SET() {
    setWindowTitle(QStringLiteral(""));
}
