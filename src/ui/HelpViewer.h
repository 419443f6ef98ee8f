#pragma once

#include <QWidget>

class QAction;
class QTextBrowser;
class QToolBar;

namespace ui {

// The program's help viewer: one top-level window that shows the help file at a topic, with
// back, forward and contents commands (tool bar, Alt+Left, Alt+Right, Alt+Home). It is
// not one of the program's windows (no activation sequence, no help topic of its own); it
// stays open until the program tells it to quit.
class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // Shows `helpFile` at the anchor of `topic` (0: the contents), opening the viewer when it
    // is not open and bringing it forward. A help file that cannot be found is reported in a
    // message box instead.
    static void showTopic(const QString& helpFile, int topic);
    // Closes the viewer when it is open.
    static void quit();
    // The open viewer, or nullptr.
    static HelpViewer* current();

    // The anchor a topic is shown at: "topic3" for topic 3, "contents" for 0.
    static QString anchorOf(int topic);

    QTextBrowser* browser() const { return browser_; }

private:
    HelpViewer();
    QToolBar* buildToolBar();
    void show(const QString& helpFile, int topic);
    // Shows another anchor of the file shown now.
    void showAnchor(const QString& anchor);

    QTextBrowser* browser_;
    QAction* back_ = nullptr;
    QAction* forward_ = nullptr;
};

} // namespace ui
