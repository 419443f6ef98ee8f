#pragma once

#include "ui/ProgramWindow.h"

// The entry window: the user writes and edits schedule records here.
class S_WRITE : public ui::ProgramWindow {
    Q_OBJECT

public:
    S_WRITE();
};
