// The report window's exports: the records the report shows, written to a file the user
// chooses, on a thread of its own.
#include "BackgroundWork.h"
#include "ExportDialog.h"
#include "ExportMessages.h"
#include "ReportMessages.h"
#include "ReportWindow.h"
#include "common/FailureLog.h"
#include "store/StoreError.h"

#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace report {

// Export menu entries: the three formats all go through exportShown.
void ReportWindow::buildExportCommands() {
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("CSV形式..."), this, [this] { exportShown(ExportFormat::Csv); });
    menu->addAction(QStringLiteral("iCalendar形式..."), this,
                    [this] { exportShown(ExportFormat::Calendar); });
    menu->addAction(QStringLiteral("テキスト形式..."), this,
                    [this] { exportShown(ExportFormat::Text); });
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("exportButton"));
    button->setText(QStringLiteral("書き出し"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    // Adds the button to the search toolbar, which is found by its object name, so this must run
    // after buildSearch() has created that bar.
    findChild<QToolBar*>(QStringLiteral("searchBar"))->addWidget(button);
}

void ReportWindow::exportShown(ExportFormat format) {
    // Only one background job runs at a time; while a search or an export is running, the command
    // does nothing.
    if (work_->busy())
        return;
    const std::optional<ExportChoice> choice = askExportFile(this, format);
    if (!choice)
        return;
    // Shared by both closures, so it stays alive until the last of them is gone.
    auto outcome = std::make_shared<ExportOutcome>();
    work_->start(
        QStringLiteral("書き出し中…"),
        [source = chosen_, choice = *choice, outcome](WorkProgress& progress) {
            try {
                *outcome = exportEntries(entriesOf(source), choice.path, choice.options, &progress);
            } catch (const store::StoreError& error) {
                // A read failure is kept as text, and the completion step reports it as a failed
                // export.
                outcome->error = error.message();
            }
        },
        [this, path = choice->path, outcome] {
            // Cancellation is checked before success; anything else is reported as a failure and
            // logged.
            if (outcome->cancelled)
                statusBar()->showMessage(QStringLiteral("書き出しを中止しました。"));
            else if (outcome->written)
                inform(exportDoneText(*outcome, path));
            else {
                qCWarning(failureLog) << "report: export not written:" << outcome->error;
                warn(exportFailedText(*outcome, path));
            }
        });
}

} // namespace report
