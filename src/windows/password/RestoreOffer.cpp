/*
 * Builds the messages shown when KDATA.mdb is missing, damaged, not a schedule book or in use, and
 * offers to put a backup copy in its place. newestWholeCopy goes through the backup folder's good
 * copies in the order goodCopies lists them and returns the first one that passes the check for
 * the given password. offerNewestCopy uses that copy in its question and, once the user agrees,
 * restores it with the current time.
 */
#include "windows/password/RestoreOffer.h"

#include "common/Globals.h"
#include "common/PasswordFlag.h"
#include "store/BackupFolder.h"
#include "store/FileCheck.h"
#include "store/Files.h"
#include "ui/MessageBox.h"

#include <QDateTime>

namespace restore_offer {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString findingText(Finding finding) {
    switch (finding) {
    case Finding::Missing:
        return QStringLiteral("スケジュール帳のファイル「KDATA.mdb」が見つかりません。");
    case Finding::Damaged:
        return QStringLiteral("スケジュール帳のファイル「KDATA.mdb」が壊れていて読めません。");
    // Breaking out here lets the text after the switch serve NotABook.
    case Finding::NotABook:
        break;
    }
    return QStringLiteral("「KDATA.mdb」はミルテ手帳のスケジュール帳ではありません。");
}

QString questionText(Finding finding, const QString& copy) {
    // The hour has no leading zero and the minutes always have two digits.
    const QString when =
        store::files::modifiedAt(copy).toString(QStringLiteral("yyyy年M月d日 H時mm分"));
    QString text =
        findingText(finding) + CRLF +
        QStringLiteral("「Back Up」フォルダーにある%1のバックアップで元に戻しますか。").arg(when);
    // Only an existing file can be renamed and kept, so a missing one gets no such line.
    if (finding != Finding::Missing)
        text += CRLF + QStringLiteral("今のファイルは名前を変えて残します。");
    return text;
}

// Any value other than "ERROR" counts as a password. An unreadable settings store also counts as
// one, so an encrypted-looking copy can still be offered.
bool settingsSayPassword() {
    try {
        return common::readPasswordFlag() != QStringLiteral("ERROR");
    } catch (const common::SettingsError&) {
        return true;
    }
}

bool passesCheck(const QString& copy, const std::optional<QString>& password) {
    if (password)
        return store::checkFile(copy, *password) == store::FileCheck::ScheduleBook;
    if (store::checkFile(copy, QString()) == store::FileCheck::ScheduleBook)
        return true;
    return settingsSayPassword() && store::looksEncrypted(copy);
}

} // namespace

QString newestWholeCopy(const std::optional<QString>& password) {
    // With no backup folder set, nothing is offered.
    if (BACKUP_PATH.isEmpty())
        return {};
    for (const QString& copy : store::BackupFolder(BACKUP_PATH).goodCopies())
        if (passesCheck(copy, password))
            return copy;
    return {};
}

bool hasCopies() {
    // This does not apply passesCheck, so it can be true while newestWholeCopy is empty.
    return !BACKUP_PATH.isEmpty() && !store::BackupFolder(BACKUP_PATH).goodCopies().isEmpty();
}

Outcome offerNewestCopy(Finding finding, const std::optional<QString>& password) {
    const QString copy = newestWholeCopy(password);
    if (copy.isEmpty())
        return Outcome::NoCopy;
    if (ui::messageBox(QMessageBox::Question, ui::APP_TITLE, questionText(finding, copy),
                       QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return Outcome::Declined;
    try {
        store::BackupFolder backups(BACKUP_PATH);
        store::restoreCopy(backups, copy, DB_NAME, QDateTime::currentDateTime());
    } catch (const std::exception&) {
        // A failed restore returns Declined, so callers treat it the same as the user saying no.
        ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE,
                       QStringLiteral("バックアップで元に戻せませんでした。"));
        return Outcome::Declined;
    }
    return Outcome::Restored;
}

void tellNoWholeCopy(Finding finding) {
    ui::messageBox(
        QMessageBox::Warning, ui::ERROR_TITLE,
        findingText(finding) + CRLF +
            QStringLiteral("「Back Up」フォルダーに元に戻せるバックアップがありません。"));
}

void refuseForeignFile() {
    ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE,
                   findingText(Finding::NotABook) + CRLF +
                       QStringLiteral("このファイルには何も書き込まずに終了します。"));
}

void tellFileInUse() {
    ui::messageBox(QMessageBox::Warning, ui::ERROR_TITLE,
                   QStringLiteral("「KDATA.mdb」は他のプログラムが使用中のため開けません。") +
                       CRLF +
                       QStringLiteral("そのプログラムを終了してから、もう一度お試しください。"));
}

} // namespace restore_offer
