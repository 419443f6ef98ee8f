#pragma once

#include <QFont>
#include <QStringList>

namespace ui {

// The Japanese faces the program was designed with, each followed by the faces of the same
// kind that stand in for it where it is not installed.
inline QStringList proportionalGothicFamilies() {
    return {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
            QStringLiteral("Noto Sans CJK JP")};
}
inline QStringList fixedGothicFamilies() {
    return {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"),
            QStringLiteral("Noto Sans Mono CJK JP")};
}
inline QStringList proportionalMinchoFamilies() {
    return {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("Noto Serif CJK JP"),
            QStringLiteral("IPAPMincho")};
}

} // namespace ui
