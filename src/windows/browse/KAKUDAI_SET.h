#pragma once

#include "ui/ProgramWindow.h"

// The display settings window of the enlarged view.
class KAKUDAI_SET : public ui::ProgramWindow {
    Q_OBJECT

public:
    KAKUDAI_SET();
};
