#include "windows/browse/S_PRN.h"

S_PRN::S_PRN() {
    setWindowTitle(QStringLiteral("スケジュール表示／修正"));
}
