#pragma once

#include "ui/Dialogs.h"

#include <QList>
#include <deque>

// Answers the colour and font dialogs during a test, in place of the user: each dialog takes
// the next queued answer of its kind (nothing = the user cancelled). A dialog without a
// queued answer fails the running test, as does a queued answer no dialog took (checked by
// verifyAllShown(), at the latest when the script goes out of scope). What each dialog was
// opened with is kept for the test to look at.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answerColor(std::optional<QColor> answer);
    void answerFont(std::optional<QFont> answer);

    bool verifyAllShown();

    // The colours and fonts the dialogs started from, in order.
    const QList<QColor>& colorsOffered() const { return colorsOffered_; }
    const QList<QFont>& fontsOffered() const { return fontsOffered_; }

private:
    void fail(const char* problem);

    std::deque<std::optional<QColor>> colorAnswers_;
    std::deque<std::optional<QFont>> fontAnswers_;
    QList<QColor> colorsOffered_;
    QList<QFont> fontsOffered_;
    bool failed_ = false;
    ui::ColorDialogHandler previousColor_;
    ui::FontDialogHandler previousFont_;
};
