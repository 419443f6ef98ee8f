#pragma once

#include "ui/ProgramWindow.h"

// The password change window.
class DB_PASWARD_SET : public ui::ProgramWindow {
    Q_OBJECT

public:
    DB_PASWARD_SET();
};
