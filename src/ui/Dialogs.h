#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace ui {

// The colour and font dialogs. Every choice of a colour or a font goes through here, so that
// tests can answer in place of the user. Both return nothing when the user cancels.

// Shows the colour dialog starting from the given colour.
std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent);
// The sample text of the font dialog.
inline const QString FONT_SAMPLE_TEXT = QStringLiteral("あア亜　AaBbYyZz");

// Shows the font dialog starting from the given font: name, size, bold and italic only (no
// underline, strikeout or colour choices).
std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent);

// What answers the dialogs in place of the user; an empty handler restores the real dialog.
// Each setter returns the previous handler.
using ColorDialogHandler = std::function<std::optional<QColor>(const QColor& initial)>;
using FontDialogHandler = std::function<std::optional<QFont>(const QFont& initial)>;
ColorDialogHandler setColorDialogHandler(ColorDialogHandler handler);
FontDialogHandler setFontDialogHandler(FontDialogHandler handler);

} // namespace ui
