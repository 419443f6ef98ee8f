#pragma once

#include "ui/ProgramWindow.h"

#include <array>

class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace store {
class DataConnection;
}

// Changes the password of the database file from the old one to a new one. While it is loaded
// it holds the file for itself alone, so that neither the entry and browse windows nor another
// program have it open during a change. The new password becomes DB_PAS, which the windows
// loaded later and the report program receive, and later starts ask for it.
class DB_PASWARD_SET : public ui::ProgramWindow {
    Q_OBJECT

public:
    DB_PASWARD_SET();

    QLabel* Label1;                       // "パスワード入力"
    QLabel* Label2;                       // "旧"
    QLabel* Label3;                       // "新"
    QLabel* Label4;                       // "確認"
    std::array<QLineEdit*, 3> MaskEdBox1; // 0: the old password, 1: the new one, 2: it again
    QPushButton* Command2;                // ヘルプ
    QPushButton* Command1;                // 変更
    QPushButton* Command3;                // 終了
    store::DataConnection* Data1;         // not shown: holds the database file for this window

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key handler of the password boxes; true when it used the key.
    bool MaskEdBox1_KeyDown(int index, const QKeyEvent& key);
    void change();
    // Whether the new password may be set: typed the same twice, or, when it is empty and
    // the book has a password, the user agrees to remove it.
    bool newPasswordConfirmed();
};
