#pragma once

#include "ui/ProgramWindow.h"

// The version window.
class I_VER : public ui::ProgramWindow {
    Q_OBJECT

public:
    I_VER();
};
