/*
 * Runs each read step in turn and catches store and standard exceptions, so that later steps still
 * run; after all the steps, only the first failure's message is shown, in one warning box.
 */
#include "windows/browse/ReadFailure.h"

#include "store/StoreError.h"
#include "ui/MessageBox.h"

#include <QString>
#include <optional>

bool readShowingFailure(std::initializer_list<std::function<void()>> steps) {
    std::optional<QString> failure;
    for (const auto& step : steps) {
        try {
            step();
        } catch (const store::StoreError& e) {
            // Later failures are dropped; the user sees only the first.
            if (!failure)
                failure = e.message();
        } catch (const std::exception& e) {
            if (!failure)
                failure = QString::fromLocal8Bit(e.what());
        }
    }
    if (!failure)
        return true;
    ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE,
                   QStringLiteral("スケジュールを読み込めません。\r\n") + *failure);
    return false;
}
