#include "windows/main/I_VER.h"

I_VER::I_VER() {
    setWindowTitle(QStringLiteral("ミルテ手帳のﾊﾞｰｼﾞｮﾝ情報"));
}
