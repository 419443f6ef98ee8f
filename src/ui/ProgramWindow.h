#pragma once

#include <QMainWindow>

namespace ui {

// What every window of the program shares: its constructor is the load sequence, closing it
// runs its unload sequence once and unloads it (the window deletes itself), it becomes active
// through the activation tracker, and it names the help topic that F1 opens.
class ProgramWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ProgramWindow(QWidget* parent = nullptr);

    // The help topic of the window (0: none, F1 opens the help file at its contents).
    int HelpContextID = 0;

    // True once the window has closed; it is then deleted, and the registry loads a new one.
    bool isUnloaded() const { return unloaded_; }

    // The activation sequence: runs when the window first becomes the program's active window
    // and whenever it becomes active again coming from another window of the program.
    virtual void activated() {}

protected:
    // The unload sequence. It must not throw; the window closes whatever it does.
    virtual void unload() {}
    // The client area: every control is placed on it in twips.
    QWidget* client() const { return client_; }
    // A fixed border keeps the client area at its size; a sizable one lets the user resize
    // the window while the controls keep their places (nothing is laid out again).
    enum class Border { Fixed, Sizable };
    void setClientSizeTwips(int width, int height, Border border = Border::Fixed);
    // Places the window's outer top-left corner on the screen, in twips.
    void placeAtTwips(int left, int top);

    void closeEvent(QCloseEvent* event) override;
    // The first showing fits the captions into their controls (ui::fitCaptions) and the
    // title into the title bar (ui::fitTitle).
    void showEvent(QShowEvent* event) override;

private:
    QWidget* client_;
    bool unloaded_ = false;
    bool captionsFitted_ = false;
};

} // namespace ui
