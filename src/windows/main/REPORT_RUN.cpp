#include "windows/main/REPORT_RUN.h"

#include "common/Globals.h"
#include "common/ReportHandover.h"
#include "store/BookKey.h"
#include "ui/MessageBox.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const QString lineBreak = QStringLiteral("\r\n");

// Names the folder where the report program was looked for.
void reportMissing() {
    ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE,
                   QStringLiteral("こるねデータベースレポートが") + lineBreak +
                       QStringLiteral("『") + PROGRAM_PATH + QStringLiteral("』") + lineBreak +
                       QStringLiteral("ディレクトリにインストールされていません。") + lineBreak +
                       QStringLiteral("詳しくは、ヘルプを参照して下さい。"));
}

void reportNotStarted() {
    ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE,
                   QStringLiteral("こるねデータベースレポートを") + lineBreak +
                       QStringLiteral("起動出来ませんでした。"));
}

// The key of the book for the report program: the report program never sees the password.
QString handedKey() {
    try {
        return QString::fromLatin1(store::keys::handoverText(DB_NAME, DB_PAS));
    } catch (const std::exception&) {
        return {}; // the report program then tells that it cannot read the book
    }
}

} // namespace

void REPORT_RUN() {
    const QString program = PROGRAM_PATH + QLatin1Char('/') + common::REPORT_PROGRAM_NAME;
    const QFileInfo file(program);
    // Only a plain file counts; a hidden one does not.
    if (!file.isFile() || file.isHidden()) {
        reportMissing();
        return;
    }
    QProcess report;
    report.setProgram(program);
    report.setWorkingDirectory(APP_PATH);
    report.setProcessEnvironment(common::reportEnvironment(handedKey(), APP_PATH));
    // A program of its own: it keeps none of this program's standard streams open.
    report.setStandardInputFile(QProcess::nullDevice());
    report.setStandardOutputFile(QProcess::nullDevice());
    report.setStandardErrorFile(QProcess::nullDevice());
    if (!report.startDetached())
        reportNotStarted();
}
