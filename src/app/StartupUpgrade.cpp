/*
 * Opens the book, refuses one whose layout version is above the current one, and otherwise
 * upgrades it in place when needed, with a busy dialog while the upgrade runs.
 */
#include "app/StartupUpgrade.h"

#include "store/Database.h"
#include "store/Layout.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace app {

bool bringBookUpToDate(const QString& databasePath, const QString& password) {
    const auto db = store::Database::open(databasePath, password);
    // Checked before needsUpgrade, so a book from a newer version is never passed to upgrade.
    if (store::layout::versionOf(*db) > store::layout::CURRENT) {
        ui::messageBox(QMessageBox::Warning, ui::APP_TITLE,
                       QString::fromUtf8(store::layout::NEWER_BOOK_TEXT));
        return false;
    }
    if (!store::layout::needsUpgrade(*db))
        return true;
    // Without a cancel button: the upgrade is one transaction that ends by itself.
    QProgressDialog progress(QStringLiteral("スケジュール帳を新しい形式にしています…"), QString(),
                             0, 0);
    progress.setWindowTitle(ui::APP_TITLE);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    progress.setValue(0);
    // The callback runs queued events during the upgrade, which is what lets the dialog show after
    // half a second and repaint.
    store::layout::upgrade(*db, [] { QCoreApplication::processEvents(); });
    return true;
}

} // namespace app
