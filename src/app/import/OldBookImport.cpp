/*
 * At start-up, detects an old Jet book at the database path, asks whether to convert it, checks
 * its old password against the header through a prompt that may be retried, then reads the records
 * under a cancellable progress dialog and replaces the file. Every refusal or failure returns
 * Ended after telling the user; success returns Converted with the password the user already gave.
 */
#include "app/import/OldBookImport.h"

#include "app/import/OldBookTexts.h"
#include "app/import/OldPasswordPrompt.h"
#include "common/PasswordFlag.h"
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
    // No limit on tries: only cancelling the prompt leaves the loop.
    for (;;) {
        const std::optional<QString> typed = prompt.ask();
        if (!typed)
            return false;
        if (*typed == expected)
            return true;
        ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE, WRONG_PASSWORD);
    }
}

// Shows how far the conversion got, once it takes more than a moment; the reading can be
// cancelled.
class ConversionProgress {
public:
    ConversionProgress()
        : dialog_(QStringLiteral("以前のスケジュール帳を読み込んでいます…"),
                  QStringLiteral("キャンセル"), 0, 0) {
        dialog_.setWindowTitle(ui::APP_TITLE);
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(300);
        // With auto close and reset off, reaching the maximum neither hides nor resets the dialog,
        // so writing() can reuse it.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }

    bool recordsRead(qint64 read, qint64 total) {
        // The maximum is raised to at least `read`, so the value stays in range; e.g. 120 read of
        // a reported 100 gives a range of 0 to 120.
        dialog_.setMaximum(int(std::max(total, read)));
        dialog_.setValue(int(read));
        dialog_.setLabelText(QStringLiteral("以前のスケジュール帳を読み込んでいます…（%1 / %2件）")
                                 .arg(read)
                                 .arg(total));
        QCoreApplication::processEvents();
        // False once the user has pressed Cancel; this is the callback's answer to readOldBook.
        return !dialog_.wasCanceled();
    }

    // Writing and checking the new file is no longer cancellable.
    void writing() {
        dialog_.setCancelButton(nullptr);
        dialog_.setLabelText(QStringLiteral("新しい形式で書き込み、確かめています…"));
        QCoreApplication::processEvents();
    }

private:
    QProgressDialog dialog_;
};

} // namespace

StartupImport offerOldBookImport(const QString& databasePath) {
    if (!store::jet::isJetFile(databasePath))
        return {};
    const StartupImport ended{Outcome::Ended, {}};
    const QMessageBox::StandardButton answer =
        ui::messageBox(QMessageBox::Question, ui::APP_TITLE, convertQuestion(databasePath),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes) {
        ui::messageBox(QMessageBox::Information, ui::APP_TITLE, declinedText(databasePath));
        return ended;
    }

    store::jet::OldBook book;
    store::jet::JetHeader header;
    // Made only after the password is given, so no progress window exists while the password
    // prompt is open.
    std::optional<ConversionProgress> progress;
    try {
        header = store::jet::readJetHeader(databasePath);
        if (!header.password.isEmpty() && !askOldPassword(header.password))
            return ended;
        progress.emplace();
        book = store::jet::readOldBook(
            databasePath, header.codePage, store::jet::installedReaderProgram(),
            [&progress](qint64 read, qint64 total) { return progress->recordsRead(read, total); });
    } catch (const store::jet::ImportCancelled&) {
        // A cancel gets no failure message.
        return ended;
    } catch (const store::StoreError& e) {
        // Destroyed first, so the modal progress dialog is gone when the warning appears.
        progress.reset();
        ui::messageBox(QMessageBox::Warning, ui::APP_TITLE, readFailureText(e.message()));
        return ended;
    }

    QString kept;
    try {
        // progress is always engaged here: each path that left it empty has returned above.
        progress->writing();
        kept = store::jet::replaceOldBook(databasePath, book, header.password);
        progress.reset();
    } catch (const store::StoreError& e) {
        progress.reset();
        ui::messageBox(QMessageBox::Warning, ui::APP_TITLE, writeFailureText(e.message()));
        return ended;
    }
    // The user's protection carries over: later starts ask for the password.
    if (!header.password.isEmpty())
        common::writePasswordFlag();
    ui::messageBox(QMessageBox::Information, ui::APP_TITLE,
                   conversionDoneText(book.records.size(), kept, book.undecodable));
    return {Outcome::Converted, header.password};
}

} // namespace app::import
