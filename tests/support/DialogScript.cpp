/*
 * Installs handlers that stand in for the colour and font dialogs, answering each from its own
 * queue and recording the value the dialog opened with, then puts the earlier handlers back on
 * destruction. A dialog that finds its queue empty is reported as a test failure and gets no
 * value, which reads as a cancel.
 */
#include "DialogScript.h"

#include <QTest>

DialogScript::DialogScript() {
    previousColor_ = ui::setColorDialogHandler([this](const QColor& initial) {
        colorsOffered_.append(initial);
        if (colorAnswers_.empty()) {
            fail("unexpected colour dialog");
            return std::optional<QColor>();
        }
        const std::optional<QColor> answer = colorAnswers_.front();
        colorAnswers_.pop_front();
        return answer;
    });
    previousFont_ = ui::setFontDialogHandler([this](const QFont& initial) {
        fontsOffered_.append(initial);
        if (fontAnswers_.empty()) {
            fail("unexpected font dialog");
            return std::optional<QFont>();
        }
        const std::optional<QFont> answer = fontAnswers_.front();
        fontAnswers_.pop_front();
        return answer;
    });
}

DialogScript::~DialogScript() {
    verifyAllShown();
    ui::setColorDialogHandler(std::move(previousColor_));
    ui::setFontDialogHandler(std::move(previousFont_));
}

void DialogScript::answerColor(std::optional<QColor> answer) {
    colorAnswers_.push_back(std::move(answer));
}

void DialogScript::answerFont(std::optional<QFont> answer) {
    fontAnswers_.push_back(std::move(answer));
}

bool DialogScript::verifyAllShown() {
    if (!colorAnswers_.empty())
        fail("a colour dialog that was expected never came");
    if (!fontAnswers_.empty())
        fail("a font dialog that was expected never came");
    // Clearing means the destructor's own call does not report the same leftover answers a second
    // time.
    colorAnswers_.clear();
    fontAnswers_.clear();
    return !failed_;
}

void DialogScript::fail(const char* problem) {
    // Kept so verifyAllShown can still return false for a failure reported earlier.
    failed_ = true;
    QTest::qFail(problem, __FILE__, __LINE__);
}
