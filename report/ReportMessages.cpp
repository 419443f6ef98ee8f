#include "ReportMessages.h"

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
    logCannotRead(error);
    warn(cannotReadText(databasePath, error));
}

} // namespace report
