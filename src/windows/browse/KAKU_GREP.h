#pragma once

#include "ui/ProgramWindow.h"
#include "windows/browse/TextBoxAppearance.h"

#include <QAction>
#include <QPlainTextEdit>

// The enlarged view: one record's schedule text in a large, resizable window, in the colours
// and font the user chose in the display settings window. The view keeps no appearance of
// its own: each time it becomes active it reads the display settings file again.
class KAKU_GREP : public ui::ProgramWindow {
    Q_OBJECT

public:
    KAKU_GREP();

    // The text shown; the browse window puts the current record's text here.
    QPlainTextEdit* Text1;
    // Menu bar command "設定（&C）": opens the display settings window.
    QAction* SET_DATA;
    // Menu bar command "終了(&X)": closes the display settings window and the view.
    QAction* KAKU_GREP_END;

    // Shows Text1 as the display settings file says; when the file cannot be read, writes it
    // anew from what Text1 shows now.
    void DATA_WRITE();

    void activated() override;

protected:
    void unload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeOnScreen();
    void fillClientArea();

    TextBoxAppearance appearance_;
};
