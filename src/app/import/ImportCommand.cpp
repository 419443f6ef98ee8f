/*
 * Converts an old-format book from the command line into KDATA.mdb in the data folder: checks that
 * the target is free and the source is a Jet file, reads the header, asks for the old password
 * when there is one, reads every record with progress on standard error, then writes the converted
 * file and records that it carries a password. Each failure is told with say and gives exit code
 * 1.
 */
#include "app/import/ImportCommand.h"

#include "app/DataFolder.h"
#include "app/Terminal.h"
#include "app/import/OldBookTexts.h"
#include "common/PasswordFlag.h"
#include "store/jet/JetHeader.h"
#include "store/jet/OldBookConversion.h"
#include "store/jet/OldBookReader.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace app::import {

namespace {

// The old book's password, asked on the terminal. False when it was not given.
bool givesPassword(const QString& expected) {
    // The typed text is compared with the password read from the header; no file is opened for it.
    return askPassword([&expected](const QString& typed) { return typed == expected; },
                       WRONG_PASSWORD)
        .has_value();
}

} // namespace

int runImportCommand(const QString& executablePath, const QString& oldBookPath) {
    QString folder;
    try {
        folder = dataFolder(QFileInfo(executablePath).absolutePath());
    } catch (const std::exception&) {
        say(QStringLiteral("データを置くフォルダーがありません。"));
        return 1;
    }
    const QString target = folder + QStringLiteral("/KDATA.mdb");
    // An existing target is refused, so the command never overwrites a book already there.
    if (QFileInfo::exists(target)) {
        say(QStringLiteral("「%1」が既にあります。上書きはしません。").arg(target));
        return 1;
    }
    if (!store::jet::isJetFile(oldBookPath)) {
        say(readFailureText(QStringLiteral("Jet データベースのファイルではありません。")));
        return 1;
    }
    // Progress goes out only when standard error is a terminal, so redirected output gets no
    // carriage-return lines.
    const bool showProgress = ::isatty(STDERR_FILENO) != 0;
    store::jet::OldBook book;
    store::jet::JetHeader header;
    try {
        header = store::jet::readJetHeader(oldBookPath);
        if (!header.password.isEmpty() && !givesPassword(header.password))
            return 1;
        book = store::jet::readOldBook(
            oldBookPath, header.codePage, store::jet::installedReaderProgram(),
            [showProgress](qint64 read, qint64 total) {
                if (showProgress)
                    std::fprintf(stderr, "\r%lld / %lld", qlonglong(read), qlonglong(total));
                // Returning true means the reading is never stopped from here; this command has no
                // cancel.
                return true;
            });
        if (showProgress)
            std::fputc('\n', stderr);
    } catch (const store::StoreError& e) {
        say(readFailureText(e.message()));
        return 1;
    }
    try {
        // mkpath also succeeds when the folder exists already.
        if (!QDir().mkpath(folder))
            throw store::StoreError(QStringLiteral("フォルダーを作れません: ") + folder);
        store::jet::installConvertedBook(target, book, header.password);
        if (!header.password.isEmpty())
            common::writePasswordFlag();
    } catch (const std::exception& e) {
        say(writeFailureText(QString::fromUtf8(e.what())));
        return 1;
    }
    say(conversionDoneText(book.records.size(), QString(), book.undecodable));
    say(QStringLiteral("変換したファイル: ") + target);
    return 0;
}

} // namespace app::import
