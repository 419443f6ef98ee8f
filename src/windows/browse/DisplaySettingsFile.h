#pragma once

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QtGlobal>
#include <optional>

// The display settings of the enlarged view and their file "KAKUDAI.DAT": six lines ended by
// CR LF in Shift-JIS (the Japanese system's code page, so that files from existing
// installations read back). No widgets here: the windows apply the values themselves.
namespace display {

// A colour as the file holds it: 0x00BBGGRR, or with the top bit set a reference to the
// system colour whose index is the low byte.
using ColourCode = qint32;
inline constexpr ColourCode WINDOW_BACKGROUND = qint32(0x80000005);
inline constexpr ColourCode WINDOW_TEXT = qint32(0x80000008);

bool isSystemColour(ColourCode code);
// What a colour code shows as: system colour references take the palette's colour for the
// nearest role (window background is Base, window text is Text).
QColor toColor(ColourCode code, const QPalette& palette);
// The code 0x00BBGGRR of a colour.
ColourCode fromColor(const QColor& color);

// A font size in ten-thousandths of a point (10.5 point is 105000).
using FontSize = qint64;
inline constexpr FontSize FONT_SIZE_UNIT = 10000;

struct DisplaySettings {
    ColourCode backColour = WINDOW_BACKGROUND;
    ColourCode textColour = WINDOW_TEXT;
    QString fontName;
    FontSize fontSize = 9 * FONT_SIZE_UNIT;
    bool bold = false;
    bool italic = false;

    bool operator==(const DisplaySettings&) const = default;
};

// What the reader took from a file: the values in the file's order up to the first line that
// does not convert. A file that cannot be opened or has fewer than six lines gives nothing.
struct ReadSettings {
    std::optional<ColourCode> backColour;
    std::optional<ColourCode> textColour;
    std::optional<QString> fontName;
    std::optional<FontSize> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;

    bool complete() const { return italic.has_value(); }
};

ReadSettings readDisplaySettings(const QString& path);

// Replaces the file whole with the six lines; on failure (the folder cannot be written, or the
// font name has characters Shift-JIS cannot hold) the file stays as it was. True on success.
bool writeDisplaySettings(const QString& path, const DisplaySettings& settings);

// The file's content for the settings, or nothing when the font name cannot be written.
std::optional<QByteArray> displaySettingsText(const DisplaySettings& settings);

// The conversions of single lines, as the reader uses them.
std::optional<ColourCode> colourFromLine(const QString& line);
std::optional<FontSize> fontSizeFromLine(const QString& line);
std::optional<bool> yesNoFromLine(const QString& line);

} // namespace display
