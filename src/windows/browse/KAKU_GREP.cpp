#include "windows/browse/KAKU_GREP.h"

#include "common/Globals.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/DisplaySettingsFile.h"
#include "windows/browse/KAKUDAI_SET.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

KAKU_GREP::KAKU_GREP()
    : Text1(new QPlainTextEdit(client())),
      SET_DATA(menuBar()->addAction(QStringLiteral("設定（&C）"))),
      KAKU_GREP_END(menuBar()->addAction(QStringLiteral("終了(&X)"))), appearance_(Text1) {
    setWindowTitle(QStringLiteral("拡大表示"));
    HelpContextID = 24;

    Text1->setGeometry(ui::twipsRect(960, 480, 3852, 3372));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Both commands sit on the menu bar itself and act when clicked.
    connect(SET_DATA, &QAction::triggered, this, [] { ui::showWindow<KAKUDAI_SET>(); });
    connect(KAKU_GREP_END, &QAction::triggered, this, [this] {
        ui::unloadWindow<KAKUDAI_SET>();
        close();
    });

    client()->installEventFilter(this);
    placeOnScreen();
}

void KAKU_GREP::placeOnScreen() {
    // Three quarters of the screen each way, the left edge at 7/32 of the screen's width and
    // the top edge at a tenth of its height.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double screenWidth = ui::toTwips(screen.width());
    const double screenHeight = ui::toTwips(screen.height());
    const double width = 0.75 * screenWidth;
    const double height = 0.75 * screenHeight;
    double left = (screenWidth - width) / 2;
    const double top = screenHeight - 0.9 * screenHeight;
    left = left + width / 8;
    resize(ui::twipsSize(qRound(width), qRound(height)));
    move(screen.topLeft() + ui::twipsPoint(qRound(left), qRound(top)));
}

void KAKU_GREP::fillClientArea() {
    Text1->setGeometry(0, 0, client()->width(), client()->height());
}

bool KAKU_GREP::eventFilter(QObject* watched, QEvent* event) {
    // The client area follows every resize of the window; a minimized window leaves the text
    // box as it was.
    if (watched == client() && event->type() == QEvent::Resize && !isMinimized())
        fillClientArea();
    return ui::ProgramWindow::eventFilter(watched, event);
}

void KAKU_GREP::changeEvent(QEvent* event) {
    // Restoring a minimized window counts as a resize even when its size stayed the same.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        fillClientArea();
    ui::ProgramWindow::changeEvent(event);
}

void KAKU_GREP::activated() {
    DATA_WRITE();
}

void KAKU_GREP::DATA_WRITE() {
    if (appearance_.apply(display::readDisplaySettings(KAKUDAI_PATH)))
        return;
    // Missing or damaged: what was applied stays, and the file is repaired from what the view
    // shows now. Should that fail as well, the view keeps its look and the next activation
    // tries again.
    display::writeDisplaySettings(KAKUDAI_PATH, appearance_.current());
}

void KAKU_GREP::unload() {
    ui::unloadWindow<KAKUDAI_SET>();
}
