#pragma once

#include "windows/browse/DisplaySettingsFile.h"

#include <QFont>
#include <functional>

class QWidget;

// The display settings as a text box shows them. The two colours are kept as the codes the
// settings file holds, so that a system colour reference is written back as a reference; the
// font values live in the box's own font.
class TextBoxAppearance {
public:
    // The box starts in the system's window background and window text colours and its
    // default font.
    explicit TextBoxAppearance(QWidget* box);

    display::ColourCode backColour() const { return backColour_; }
    display::ColourCode textColour() const { return textColour_; }
    void setBackColour(display::ColourCode colour);
    void setTextColour(display::ColourCode colour);
    void setFontName(const QString& name);
    // False, changing nothing, for a size the box cannot show (not above 0 or above 2048).
    bool setFontSize(display::FontSize size);
    void setBold(bool bold);
    void setItalic(bool italic);

    // The six values as the box shows them now.
    display::DisplaySettings current() const;
    // Applies what the reader took from the file, value by value in the file's order. False
    // when a value is missing or cannot be shown; the values before it stay applied.
    bool apply(const display::ReadSettings& read);

private:
    void setColour(int role, display::ColourCode colour);
    void changeFont(const std::function<void(QFont&)>& change);

    QWidget* box_;
    display::ColourCode backColour_ = display::WINDOW_BACKGROUND;
    display::ColourCode textColour_ = display::WINDOW_TEXT;
};
