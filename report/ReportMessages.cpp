/*
 * Shows the report program's warning and information boxes under one title, and logs a store
 * failure before telling the user that a book could not be read.
 */
#include "ReportMessages.h"

#include "common/FailureLog.h"
#include "store/StoreError.h"
#include "ui/MessageBox.h"

namespace report {

void warn(const QString& text) {
    ui::messageBox(QMessageBox::Warning, REPORT_TITLE, text);
}

void inform(const QString& text) {
    ui::messageBox(QMessageBox::Information, REPORT_TITLE, text);
}

void warnCannotRead(const QString& databasePath, const store::StoreError& error) {
    qCWarning(failureLog) << "report: book not read:" << error.message();
    warn(cannotReadText(databasePath, error));
}

} // namespace report
