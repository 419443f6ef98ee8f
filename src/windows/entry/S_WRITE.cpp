#include "windows/entry/S_WRITE.h"

S_WRITE::S_WRITE() {
    setWindowTitle(QStringLiteral("スケジュール記入"));
}
