#include "windows/browse/KAKU_GREP.h"

KAKU_GREP::KAKU_GREP() : Text1(new QPlainTextEdit(client())) {
    setWindowTitle(QStringLiteral("拡大表示"));
}
