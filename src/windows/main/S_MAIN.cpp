#include "windows/main/S_MAIN.h"

#include "ui/MessageBox.h"

S_MAIN::S_MAIN(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui::APP_TITLE);
}
