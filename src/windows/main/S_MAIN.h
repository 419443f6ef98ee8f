#pragma once

#include "ui/ProgramWindow.h"

class QAction;
class QPushButton;

// The program's menu: its buttons open the entry, browse and password change windows, start
// the report program and end the program; its menu bar opens help and the version window,
// and the row below it brings in the events of an iCalendar file.
// Closing it closes every other window and the help viewer, and so ends the program.
class S_MAIN : public ui::ProgramWindow {
    Q_OBJECT

public:
    S_MAIN();

    QAction* HELP_PRN; // menu bar: "ヘルプ（&H）", help at this window's topic
    QAction* SU_VER;   // menu bar: "ﾊﾞｰｼﾞｮﾝ情報（&A）", the version window
    QAction* ICS_IMPORT; // row below the menu bar: "予定の読み込み…" (Ctrl+I), entries from an
                         // iCalendar file
    QPushButton* Command1; // "スケジュール記入": the entry window
    QPushButton* Command2; // "スケジュール表示／修正": the browse window
    QPushButton* Command4; // "印刷": the report program
    QPushButton* Command5; // "セキュリティ": the password change window
    QPushButton* Command3; // "終了": ends the program

protected:
    void unload() override;

private:
    void exitProgram();
};
