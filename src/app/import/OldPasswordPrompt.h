#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app::import {

// Asks for the password an old schedule book carried, in the manner of the start-up password
// prompt: the typed characters show as "*", Enter or ＯＫ gives it, キャンセル gives up.
class OldPasswordPrompt : public QWidget {
    Q_OBJECT

public:
    explicit OldPasswordPrompt(QWidget* parent = nullptr);

    QLabel* Label1;        // what is asked
    QLineEdit* Text1;      // the password, every character shown as "*"
    QPushButton* Command1; // ＯＫ
    QPushButton* Command2; // キャンセル

    // Shows the prompt and waits for the user: the typed text, or nothing when cancelled.
    std::optional<QString> ask();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Outcome { Waiting, Given, Cancelled };
    Outcome outcome_ = Outcome::Waiting;
};

} // namespace app::import
