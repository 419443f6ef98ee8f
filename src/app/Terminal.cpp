/*
 * Reads passwords from standard input and writes messages to standard error, hiding the typed
 * characters when input is a terminal; askPassword calls readPasswordLine once per try and leaves
 * each verdict to the caller's predicate.
 */
#include "app/Terminal.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace app {

namespace {

// Turns the terminal's echo off for as long as it lives.
class NoEcho {
public:
    // When standard input is no terminal, tcgetattr fails and active_ stays false, so neither the
    // constructor nor the destructor touches the settings.
    NoEcho() : active_(::tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!active_)
            return;
        termios quiet = saved_;
        // Only echo is cleared; line-by-line input stays on, so getline still reads a whole line.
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
        // Echo is off only while the line is read; the destructor restores it on each way out of
        // this block, the early return at end of input included.
        NoEcho quiet;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        // The user's Enter was not echoed, so the newline is written here to end the prompt line.
        std::fputc('\n', stderr);
    } else if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    // Drops a trailing CR from input with CR LF line ends, so that such a line matches the
    // password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

} // namespace

void say(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fputs(lines.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

std::optional<QString> askPassword(const std::function<bool(const QString&)>& accepts,
                                   const QString& refusedText) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    for (int tries = terminal ? 3 : 1; tries > 0; --tries) {
        const std::optional<QString> typed = readPasswordLine(terminal);
        // End of input stops asking at once, without the refused message.
        if (!typed)
            return std::nullopt;
        if (accepts(*typed))
            return typed;
        say(refusedText);
    }
    return std::nullopt;
}

} // namespace app
