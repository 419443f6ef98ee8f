#pragma once

#include <QWidget>
#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the database password at start-up. Each password tried becomes DB_PAS; one that
// opens the database is accepted (PAS_RESULT 55, the prompt closes), a refused one is reported
// and may be typed again, and キャンセル sets PAS_RESULT to 13 for start-up to end the program.
class DB_PASWARD : public QWidget {
    Q_OBJECT

public:
    explicit DB_PASWARD(QWidget* parent = nullptr);

    QLabel* Label1;        // "パスワード入力"
    QLineEdit* Text1;      // the password, every character shown as "*"
    QPushButton* Command1; // ＯＫ
    QPushButton* Command2; // キャンセル

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void tryPassword();
    // Tells the user why the password did not open the database: the file is in use, it is
    // damaged (and may be put back from its backup), or the password is wrong. True when the
    // backup was put in its place and opens with the password.
    bool explainRefusal(const std::exception& failure);
    void cancel();
};
