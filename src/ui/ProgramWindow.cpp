#include "ui/ProgramWindow.h"

#include "store/DataConnection.h"
#include "ui/CaptionFit.h"
#include "ui/Failure.h"
#include "ui/Twips.h"

#include <QCloseEvent>

namespace ui {

ProgramWindow::ProgramWindow(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(client_);
}

void ProgramWindow::setClientSizeTwips(int width, int height, Border border) {
    client_->setFixedSize(twipsSize(width, height));
    if (border == Border::Fixed)
        return;
    // The window opens at the client area's size and may then take any size. (Its size
    // hint, not adjustSize(), which makes a window at least 200 by 100 pixels.)
    const QSize opening = sizeHint();
    client_->setMinimumSize(0, 0);
    client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(opening);
}

void ProgramWindow::placeAtTwips(int left, int top) {
    move(twipsPoint(left, top));
}

void ProgramWindow::showEvent(QShowEvent* event) {
    if (!captionsFitted_) {
        fitCaptions(client_);
        fitTitle(this);
        captionsFitted_ = true;
    }
    QMainWindow::showEvent(event);
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        event->accept();
        return;
    }
    unload();
    // The window's data connections close with it, pending edits saved first as on a move, so
    // that the file is free at once (for the exclusive use of the password change).
    for (store::DataConnection* data : findChildren<store::DataConnection*>())
        stopSilently([data] { data->Close(); });
    unloaded_ = true;
    event->accept();
}

} // namespace ui
