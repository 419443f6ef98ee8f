#include "app/import/OldBookImport.h"

#include "app/PasswordFlag.h"
#include "app/import/OldBookTexts.h"
#include "app/import/OldPasswordPrompt.h"
#include "store/jet/JetHeader.h"
#include "store/jet/OldBookConversion.h"
#include "store/jet/OldBookReader.h"
#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace app::import {

namespace {

using Outcome = StartupImport::Outcome;

// Asks until the user gives the old password or cancels. False when cancelled.
bool askOldPassword(const QString& expected) {
    OldPasswordPrompt prompt;
    for (;;) {
        const std::optional<QString> typed = prompt.ask();
        if (!typed)
            return false;
        if (*typed == expected)
            return true;
        ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE, WRONG_PASSWORD);
    }
}

// Reads the old book with a progress dialog (shown once the reading takes more than a
// moment) that the user may cancel.
store::jet::OldBook readWithProgress(const QString& path, int codePage) {
    QProgressDialog progress(QStringLiteral("以前のスケジュール帳を読み込んでいます…"),
                             QStringLiteral("キャンセル"), 0, 0);
    progress.setWindowTitle(ui::APP_TITLE);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    return store::jet::readOldBook(path, codePage, store::jet::installedReaderProgram(),
                                   [&progress](qint64 read, qint64 total) {
                                       progress.setMaximum(int(std::max(total, read)));
                                       progress.setLabelText(
                                           QStringLiteral("以前のスケジュール帳を読み込んでいます…"
                                                          "（%1 / %2件）")
                                               .arg(read)
                                               .arg(total));
                                       progress.setValue(int(read));
                                       QCoreApplication::processEvents();
                                       return !progress.wasCanceled();
                                   });
}

} // namespace

StartupImport offerOldBookImport(const QString& databasePath) {
    if (!store::jet::isJetFile(databasePath))
        return {};
    const StartupImport ended{Outcome::Ended, {}};
    const QMessageBox::StandardButton answer =
        ui::messageBox(QMessageBox::Question, ui::APP_TITLE, convertQuestion(databasePath),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return ended;

    store::jet::OldBook book;
    store::jet::JetHeader header;
    try {
        header = store::jet::readJetHeader(databasePath);
        if (!header.password.isEmpty() && !askOldPassword(header.password))
            return ended;
        book = readWithProgress(databasePath, header.codePage);
    } catch (const store::jet::ImportCancelled&) {
        return ended;
    } catch (const store::StoreError& e) {
        ui::messageBox(QMessageBox::Warning, ui::APP_TITLE, readFailureText(e.message()));
        return ended;
    }

    QString kept;
    try {
        kept = store::jet::replaceOldBook(databasePath, book, header.password);
    } catch (const store::StoreError& e) {
        ui::messageBox(QMessageBox::Warning, ui::APP_TITLE, writeFailureText(e.message()));
        return ended;
    }
    // The user's protection carries over: later starts ask for the password.
    if (!header.password.isEmpty())
        writePasswordFlag();
    ui::messageBox(QMessageBox::Information, ui::APP_TITLE,
                   conversionDoneText(book.records.size(), kept, book.undecodable));
    return {Outcome::Converted, header.password};
}

} // namespace app::import
