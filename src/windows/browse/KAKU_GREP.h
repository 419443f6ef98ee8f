#pragma once

#include "ui/ProgramWindow.h"

#include <QPlainTextEdit>

// The enlarged view: one record's schedule text in a large, resizable window.
class KAKU_GREP : public ui::ProgramWindow {
    Q_OBJECT

public:
    KAKU_GREP();

    // The text shown; the browse window puts the current record's text here.
    QPlainTextEdit* Text1;
};
