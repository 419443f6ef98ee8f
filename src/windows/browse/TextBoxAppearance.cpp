/*
 * Keeps a text box's colours and font in step with the display settings. Colours are stored as
 * settings codes and turned into palette colours each time one is set, while every font change
 * goes through changeFont, which copies the box's font, alters the copy and sets it back.
 * current() reads the six values back from the box, and apply() writes a read file's values in
 * order, stopping at the first one that is missing or cannot be shown.
 */
#include "windows/browse/TextBoxAppearance.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

namespace {

// 2048 points expressed in FONT_SIZE_UNIT steps, the unit that setFontSize divides by.
constexpr display::FontSize LARGEST_FONT_SIZE = 2048 * display::FONT_SIZE_UNIT;

} // namespace

TextBoxAppearance::TextBoxAppearance(QWidget* box) : box_(box) {
    // Puts the default codes into the box's palette, so the box shows them before anything else is
    // set.
    setBackColour(backColour_);
    setTextColour(textColour_);
}

void TextBoxAppearance::setColour(int role, display::ColourCode colour) {
    // System colour references take their colour from the application's palette for the box.
    const QColor shown = display::toColor(colour, QApplication::palette(box_));
    QPalette palette = box_->palette();
    palette.setColor(QPalette::ColorRole(role), shown);
    box_->setPalette(palette);
}

void TextBoxAppearance::setBackColour(display::ColourCode colour) {
    backColour_ = colour;
    setColour(QPalette::Base, colour);
}

void TextBoxAppearance::setTextColour(display::ColourCode colour) {
    textColour_ = colour;
    setColour(QPalette::Text, colour);
}

void TextBoxAppearance::changeFont(const std::function<void(QFont&)>& change) {
    QFont font = box_->font();
    change(font);
    box_->setFont(font);
}

void TextBoxAppearance::setFontName(const QString& name) {
    changeFont([&](QFont& font) { font.setFamily(name); });
}

bool TextBoxAppearance::setFontSize(display::FontSize size) {
    if (size <= 0 || size > LARGEST_FONT_SIZE)
        return false;
    // A size of 12 × FONT_SIZE_UNIT becomes 12 points; a size that is not a whole multiple gives
    // fractional points.
    changeFont([&](QFont& font) { font.setPointSizeF(double(size) / display::FONT_SIZE_UNIT); });
    return true;
}

void TextBoxAppearance::setBold(bool bold) {
    changeFont([&](QFont& font) { font.setBold(bold); });
}

void TextBoxAppearance::setItalic(bool italic) {
    changeFont([&](QFont& font) { font.setItalic(italic); });
}

display::DisplaySettings TextBoxAppearance::current() const {
    const QFont font = box_->font();
    const QFontInfo shown(font);
    // A font given in pixels, or without a family, is described by what it shows.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : shown.pointSizeF();
    return {
        .backColour = backColour_,
        .textColour = textColour_,
        .fontName = font.family().isEmpty() ? shown.family() : font.family(),
        .fontSize = qRound64(points * display::FONT_SIZE_UNIT),
        .bold = font.bold(),
        .italic = font.italic(),
    };
}

bool TextBoxAppearance::apply(const display::ReadSettings& read) {
    if (!read.backColour)
        return false;
    setBackColour(*read.backColour);
    if (!read.textColour)
        return false;
    setTextColour(*read.textColour);
    if (!read.fontName)
        return false;
    setFontName(*read.fontName);
    // A size that setFontSize refuses ends the apply just as a missing size does, with the earlier
    // values left in place.
    if (!read.fontSize || !setFontSize(*read.fontSize))
        return false;
    if (!read.bold)
        return false;
    setBold(*read.bold);
    if (!read.italic)
        return false;
    setItalic(*read.italic);
    return true;
}
