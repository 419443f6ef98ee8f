#pragma once

#include <QObject>

namespace ui {

// The program's F1 key: pressed in any window, by the user or sent by a help command, it
// opens the help file HELP_FILE at the help topic (HelpContextID) of the window that has the
// focus; a window without a topic opens it at its contents.
class HelpKey : public QObject {
    Q_OBJECT

public:
    // Installed once, for the whole application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HelpKey(QObject* parent);
};

} // namespace ui
