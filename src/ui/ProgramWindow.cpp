#include "ui/ProgramWindow.h"

#include "ui/Twips.h"

#include <QCloseEvent>

namespace ui {

ProgramWindow::ProgramWindow(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(client_);
}

void ProgramWindow::setClientSizeTwips(int width, int height) {
    client_->setFixedSize(twipsSize(width, height));
}

void ProgramWindow::placeAtTwips(int left, int top) {
    move(twipsPoint(left, top));
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    unload();
    unloaded_ = true;
    event->accept();
}

} // namespace ui
