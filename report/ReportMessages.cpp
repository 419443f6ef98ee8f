#include "ReportMessages.h"

#include <QMessageBox>

namespace report {

void warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("ミルテ手帳 印刷"), text);
}

} // namespace report
