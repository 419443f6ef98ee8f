/*
 * Builds the texts shown when an export ends. A success text gives the count and the path, then
 * one added line for each set field of the ExportOutcome. A failure text gives the path and the
 * error, then notes that no partial file is left.
 */
#include "ExportMessages.h"

namespace report {

QString exportDoneText(const ExportOutcome& outcome, const QString& path) {
    QString text = QStringLiteral("%1件の予定を書き出しました。\n『").arg(outcome.exported) + path +
                   QStringLiteral("』");
    // Each added line appears only when its count is above zero or its flag is set, so a plain
    // export gives two lines.
    if (outcome.leftOut > 0)
        text += QStringLiteral("\n日付のない予定%1件は、iCalendarには書き出せないため除きました。")
                    .arg(outcome.leftOut);
    if (outcome.unencodable)
        text += QStringLiteral("\nShift_JIS（CP932）にない文字は「?」にしました。");
    if (outcome.altered > 0)
        text +=
            QStringLiteral("\nこの形式に書けない制御文字を含む予定%1件は、その文字を「\uFFFD」に"
                           "しました。")
                .arg(outcome.altered);
    if (outcome.guarded > 0)
        text +=
            QStringLiteral("\n「=」「+」「-」「@」などで始まる欄のある予定%1件は、表計算ソフトが"
                           "式として実行しないよう、その欄の先頭に「'」を付けました。")
                .arg(outcome.guarded);
    return text;
}

QString exportFailedText(const ExportOutcome& outcome, const QString& path) {
    return QStringLiteral("ファイルを書き出せませんでした。\n『") + path + QStringLiteral("』\n") +
           outcome.error +
           QStringLiteral("\n書きかけのファイルは残していません。同じ名前のファイルがあった場合は、"
                          "元のまま残っています。");
}

} // namespace report
