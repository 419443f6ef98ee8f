#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace ui {

// The program's F1 key: pressed in any window, by the user or sent by a help command, it
// opens the help file at the help topic (HelpContextID) of the window that has the focus; a
// window without a topic opens it at its contents. A window that is no ProgramWindow (the
// report program's) names its topic in its property "HelpContextID".
class HelpKey : public QObject {
    Q_OBJECT

public:
    // Installed once, for the whole application. The help file's path is asked for at each
    // press, as start-up learns it only after the key is installed.
    static void install(std::function<QString()> helpFile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpKey(std::function<QString()> helpFile, QObject* parent);

    std::function<QString()> helpFile_;
};

} // namespace ui
