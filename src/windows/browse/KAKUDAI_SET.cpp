#include "windows/browse/KAKUDAI_SET.h"

KAKUDAI_SET::KAKUDAI_SET() {
    setWindowTitle(QStringLiteral(""));
}
