#include "ReportMessages.h"

#include <QMessageBox>

namespace report {

QString cannotReadText(const QString& databasePath, const QString& reason) {
    return QStringLiteral("スケジュール帳を読み込めませんでした。\n『") + databasePath +
           QStringLiteral("』\n") + reason;
}

void warn(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("ミルテ手帳 印刷"), text);
}

} // namespace report
