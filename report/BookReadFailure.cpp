/*
 * Turns the cause of a failed book read into a message for the user, with the file's path in 『』
 * where the message names the file.
 */
#include "BookReadFailure.h"

#include "store/Layout.h"
#include "store/StoreError.h"

namespace report {

QString cannotReadText(const QString& databasePath, const store::StoreError& error) {
    using Cause = store::StoreError::Cause;
    const QString file = QStringLiteral("『") + databasePath + QStringLiteral("』");
    switch (error.cause()) {
    case Cause::FileInUse:
        return QStringLiteral("スケジュール帳はパスワードの変更に使われているため、\n"
                              "いまは読み込めません。\n"
                              "パスワード設定画面を閉じてから、\n"
                              "もう一度お試しください。");
    case Cause::WrongPassword:
        return QStringLiteral("パスワードが違うため、\n"
                              "スケジュール帳を読み込めません。\n"
                              "ミルテ手帳を起動し直してから、\n"
                              "もう一度「印刷」を押してください。");
    case Cause::NotADatabase:
    // Both causes get the same text.
    case Cause::NotScheduleBook:
        return file + QStringLiteral("は、\nミルテ手帳のスケジュール帳ではありません。");
    case Cause::MissingFile:
        return file + QStringLiteral("が\n見つからないため、\nスケジュール帳を読み込めません。");
    case Cause::NewerLayout:
        return file + QStringLiteral("は、\n") + QString::fromUtf8(store::layout::NEWER_BOOK_TEXT) +
               QStringLiteral("。");
    // Other, like any cause not returned above, falls through to the general text after the
    // switch.
    case Cause::Other:
        break;
    }
    return file + QStringLiteral("を\nスケジュール帳として読み込めませんでした。");
}

} // namespace report
