/*
 * Reads the whole chosen file into memory, parses it, and collects its entries: single events as
 * they are, and repeating events unfolded over a day range the user picks. It then writes them all
 * through one database connection and reports the outcome. One ImportProgress serves both the
 * reading and the writing phase. Each failure or cancel hides that progress window before its
 * message box. The open browse and entry windows are refreshed only after a write that changed
 * something.
 */
#include "windows/main/CalendarImport.h"

#include "common/Globals.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "ui/MessageBox.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/CalendarImportTexts.h"
#include "windows/main/RepeatRangeDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProgressDialog>

namespace calendar_import {

namespace {

using store::calendar::CalendarEntry;
using store::calendar::CalendarFile;

// The progress window of one import: shown when reading or writing takes more than a moment;
// its cancel button stops the import with nothing written.
class ImportProgress {
public:
    explicit ImportProgress(QWidget* parent)
        : dialog_(QStringLiteral("予定を読み込んでいます…"), QStringLiteral("キャンセル"), 0, 0,
                  parent) {
        dialog_.setWindowTitle(ui::APP_TITLE);
        dialog_.setObjectName(QStringLiteral("calendarImportProgress"));
        dialog_.setWindowModality(Qt::ApplicationModal);
        // The window appears only once the work has run for half a second, so small files show no
        // progress window at all.
        dialog_.setMinimumDuration(500);
        // With auto close and auto reset off, reaching the maximum at the end of reading leaves
        // the dialog in place for the writing phase.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }

    // Returns false once the user has pressed cancel; the callers hand that back to the reader or
    // writer, which then stops. Example: total 2,500,000 bytes and done 1,200,000 give a bar of
    // 1200 out of 2501. The +1 keeps the maximum above zero for totals under 1000, because a 0..0
    // range would turn the bar into a busy indicator.
    bool step(const QString& label, qint64 done, qint64 total) {
        // The bar counts in thousands, so that a large file fits its range.
        dialog_.setMaximum(int(total / 1000) + 1);
        dialog_.setValue(int(done / 1000));
        dialog_.setLabelText(label);
        // Work runs on the interface thread, so events are pumped here to paint the dialog and to
        // register a press of the cancel button.
        QCoreApplication::processEvents();
        return !dialog_.wasCanceled();
    }

    void hide() { dialog_.reset(); }

private:
    QProgressDialog dialog_;
};

// The open browse and entry windows take in what the import wrote.
void showInOpenWindows() {
    if (S_PRN* browse = ui::loadedWindow<S_PRN>())
        browse->bookChanged();
    if (S_WRITE* entry = ui::loadedWindow<S_WRITE>())
        entry->bookChanged();
}

void tell(QMessageBox::Icon icon, const QString& text) {
    ui::messageBox(icon, ui::APP_TITLE, text);
}

} // namespace

void askAndImport(QWidget* parent) {
    QFileDialog dialog(parent, QStringLiteral("予定の読み込み"), QDir::homePath(),
                       QStringLiteral("iCalendar (*.ics)"));
    dialog.setObjectName(QStringLiteral("calendarImportFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    importFile(parent, dialog.selectedFiles().constFirst());
}

void importFile(QWidget* parent, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(QMessageBox::Warning, cannotOpenText(path));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    ImportProgress progress(parent);
    std::unique_ptr<CalendarFile> calendar;
    try {
        // The callback reports how many bytes have been parsed so far, out of the file's byte
        // count.
        calendar = CalendarFile::read(bytes, [&](qint64 done) {
            return progress.step(QStringLiteral("予定を読み込んでいます…"), done, bytes.size());
        });
    } catch (const store::calendar::CalendarFileError& error) {
        progress.hide();
        tell(QMessageBox::Warning, brokenText(path, error));
        return;
    }
    // A null result without an exception means the progress callback returned false, so the user
    // cancelled.
    if (!calendar) {
        progress.hide();
        tell(QMessageBox::Information, cancelledText());
        return;
    }

    std::vector<CalendarEntry> entries = calendar->single();
    int eventsCut = 0;
    if (calendar->hasRepeating()) {
        // The progress window is hidden first so that it does not sit over the modal range dialog.
        progress.hide();
        RepeatRangeDialog range(*calendar, parent);
        if (range.exec() != QDialog::Accepted) {
            tell(QMessageBox::Information, cancelledText());
            return;
        }
        // Occurrences are appended after the single entries. eventsCut is kept for the closing
        // message.
        store::calendar::Occurrences repeated = calendar->occurrences(range.first(), range.last());
        entries.insert(entries.end(), std::make_move_iterator(repeated.entries.begin()),
                       std::make_move_iterator(repeated.entries.end()));
        eventsCut = repeated.eventsCut;
    }

    std::optional<store::calendar::ImportCounts> counts;
    try {
        const auto db = store::Database::open(DB_NAME, DB_PAS);
        const qint64 total = qint64(entries.size());
        // Entry counts are scaled by 1000 because step divides by 1000. Example: 37 of 120 entries
        // gives a bar value of 37 out of a maximum of 121.
        counts = store::calendar::importEntries(*db, entries, [&](qsizetype done) {
            return progress.step(
                QStringLiteral("予定を書き込んでいます…（%1 / %2件）").arg(done).arg(total),
                done * 1000, total * 1000);
        });
    } catch (const store::StoreError& error) {
        progress.hide();
        tell(QMessageBox::Warning, cannotWriteText(error.message()));
        return;
    }
    progress.hide();
    // No counts means the write was stopped from the progress window.
    if (!counts) {
        tell(QMessageBox::Information, cancelledText());
        return;
    }
    // An import whose entries were all unchanged leaves the open windows as they are.
    if (counts->added > 0 || counts->updated > 0)
        showInOpenWindows();
    tell(QMessageBox::Information, doneText(*counts, calendar->skipped(), eventsCut));
}

} // namespace calendar_import
