/*
 * Finds the book for terminal commands and works out its password: the empty password is tried
 * first, and only when that is refused as wrong is the user asked, each typed try being checked by
 * opening the book read-only.
 */
#include "app/TerminalBook.h"

#include "app/DataFolder.h"

#include "app/Terminal.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/jet/JetHeader.h"

#include <QFileInfo>

namespace app {

namespace {

// True when the book opens with `password`, false when the password is wrong; any other
// failure is thrown.
bool opensWith(const QString& book, const QString& password) {
    try {
        // Read-only, so a try writes nothing; the opened result is discarded, and only whether
        // open throws matters.
        store::Database::open(book, password, {.readOnly = true});
        return true;
    } catch (const store::StoreError& error) {
        // Any other cause passes out through askPassword and bookPassword to the caller.
        if (error.cause() != store::StoreError::Cause::WrongPassword)
            throw;
        return false;
    }
}

} // namespace

std::optional<QString> terminalBook(const QString& executablePath, const QString& action) {
    QString book;
    try {
        book = dataFolder(QFileInfo(executablePath).absolutePath()) + QStringLiteral("/KDATA.mdb");
    } catch (const std::exception&) {
        say(QStringLiteral("データを置くフォルダーがありません。"));
        return std::nullopt;
    }
    // An old-format file is reported instead of returned, with `action` filling the second blank
    // of the instruction.
    if (store::jet::isJetFile(book)) {
        say(QStringLiteral("「%1」は以前のスケジュール帳の形式のファイルです。\n"
                           "ミルテ手帳を起動して変換してから、%2ください。")
                .arg(book, action));
        return std::nullopt;
    }
    return book;
}

std::optional<QString> bookPassword(const QString& book, const QString& notGivenText) {
    if (opensWith(book, QString()))
        return QString();
    const std::optional<QString> password =
        askPassword([&book](const QString& typed) { return opensWith(book, typed); },
                    QStringLiteral("パスワードが違います。"));
    if (!password)
        say(notGivenText);
    return password;
}

} // namespace app
