#pragma once

#include "ui/ProgramWindow.h"

// The browse window: the user reads, filters, searches and sorts the schedule book here.
class S_PRN : public ui::ProgramWindow {
    Q_OBJECT

public:
    S_PRN();
};
