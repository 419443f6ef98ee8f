#include "app/BookPassword.h"

#include "app/Terminal.h"
#include "store/Database.h"
#include "store/StoreError.h"

namespace app {

namespace {

// True when the book opens with `password`, false when the password is wrong; any other
// failure is thrown.
bool opensWith(const QString& book, const QString& password) {
    try {
        store::Database::open(book, password, {.readOnly = true});
        return true;
    } catch (const store::StoreError& error) {
        if (error.cause() != store::StoreError::Cause::WrongPassword)
            throw;
        return false;
    }
}

} // namespace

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
