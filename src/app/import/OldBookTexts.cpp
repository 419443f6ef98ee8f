/*
 * Builds the texts the user sees about converting an old book, for both the start-up dialogs and
 * the terminal command; lines are joined with CR LF, which say turns into LF on the terminal.
 */
#include "app/import/OldBookTexts.h"

#include "store/jet/OldBookConversion.h"

#include <QFileInfo>

namespace app::import {

QString convertQuestion(const QString& databasePath) {
    const QFileInfo database(databasePath);
    // Only file names are shown; the second is derived from databasePath by keptOriginalName.
    return QStringLiteral("「%1」は以前のスケジュール帳の形式のファイルです。\r\n"
                          "このプログラムで使える形式に変換しますか？\r\n"
                          "元のファイルは同じフォルダーに「%2」という名前で残します。")
        .arg(database.fileName(), QFileInfo(store::jet::keptOriginalName(databasePath)).fileName());
}

QString declinedText(const QString& databasePath) {
    return QStringLiteral("変換しませんでした。「%1」は元のまま残してあります。\r\n"
                          "後で変換するには、ミルテ手帳をもう一度起動して「はい」を選んでください。"
                          "\r\nまたは、そのファイルを別のフォルダーに移してから、端末で\r\n"
                          "mirte --import-old 移したファイル\r\n"
                          "と入力しても変換できます。")
        .arg(QFileInfo(databasePath).fileName());
}

QString readFailureText(const QString& why) {
    return QStringLiteral("読み込めませんでした。\r\n") + why;
}

QString writeFailureText(const QString& why) {
    return QStringLiteral("変換できませんでした。元のファイルはそのままです。\r\n") + why;
}

QString conversionDoneText(qint64 records, const QString& keptOriginal, qint64 undecodable) {
    QString text = QStringLiteral("%1件の予定を変換しました。").arg(records);
    // The terminal command passes an empty name, so its text has no line about a kept original.
    if (!keptOriginal.isEmpty())
        text += QStringLiteral("\r\n元のファイルは同じフォルダーに「%1」として残してあります。")
                    .arg(QFileInfo(keptOriginal).fileName());
    // E.g. 3 undecodable characters add a line saying 3 characters were replaced with U+FFFD.
    if (undecodable > 0)
        text += QStringLiteral("\r\n読み取れない文字が%1文字あり、「\uFFFD」に置き換えました。")
                    .arg(undecodable);
    return text;
}

} // namespace app::import
