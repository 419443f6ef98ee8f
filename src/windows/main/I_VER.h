#pragma once

#include "ui/ProgramWindow.h"

class QLabel;
class QPushButton;

// The version window: the program's icon, name and version, and a notice line. It opens on
// top of the main window and its OK button closes it.
class I_VER : public ui::ProgramWindow {
    Q_OBJECT

public:
    I_VER();

    QLabel* Image1;        // the application icon
    QLabel* Label1;        // "ミルテ手帳　Ｖｅｒｓｉｏｎ　２．０１", in blue
    QLabel* Label2;        // the notice line
    QPushButton* Command1; // "OK": closes the window
};
