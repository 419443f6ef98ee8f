#include "app/import/ImportCommand.h"

#include "app/DataFolder.h"
#include "app/import/OldBookTexts.h"
#include "common/PasswordFlag.h"
#include "store/jet/JetHeader.h"
#include "store/jet/OldBookConversion.h"
#include "store/jet/OldBookReader.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace app::import {

namespace {

void say(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(lines.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

// Turns the terminal's echo off for as long as it lives.
class NoEcho {
public:
    NoEcho() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~NoEcho() {
        if (active_)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    termios saved_{};
    bool active_;
};

std::optional<QString> readPasswordLine(bool terminal) {
    std::string line;
    if (terminal) {
        std::fputs("パスワード: ", stderr);
        std::fflush(stderr);
        NoEcho quiet;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        std::fputc('\n', stderr);
    } else if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

// A terminal user gets three tries; piped input one.
bool givesPassword(const QString& expected) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    for (int tries = terminal ? 3 : 1; tries > 0; --tries) {
        const std::optional<QString> typed = readPasswordLine(terminal);
        if (!typed)
            return false;
        if (*typed == expected)
            return true;
        say(WRONG_PASSWORD);
    }
    return false;
}

} // namespace

int runImportCommand(const QString& executablePath, const QString& oldBookPath) {
    QString folder;
    try {
        folder = dataFolder(QFileInfo(executablePath).absolutePath());
    } catch (const std::exception&) {
        say(QStringLiteral("データを置くフォルダがありません。"));
        return 1;
    }
    const QString target = folder + QStringLiteral("/KDATA.mdb");
    if (QFileInfo::exists(target)) {
        say(QStringLiteral("「%1」が既にあります。上書きはしません。").arg(target));
        return 1;
    }
    if (!store::jet::isJetFile(oldBookPath)) {
        say(readFailureText(QStringLiteral("Jet データベースのファイルではありません。")));
        return 1;
    }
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
                return true;
            });
        if (showProgress)
            std::fputc('\n', stderr);
    } catch (const store::StoreError& e) {
        say(readFailureText(e.message()));
        return 1;
    }
    try {
        if (!QDir().mkpath(folder))
            throw store::StoreError(QStringLiteral("フォルダを作れません: ") + folder);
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
