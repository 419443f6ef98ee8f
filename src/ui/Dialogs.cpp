#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <utility>

namespace ui {

namespace {

ColorDialogHandler& colorHandler() {
    static ColorDialogHandler handler;
    return handler;
}

FontDialogHandler& fontHandler() {
    static FontDialogHandler handler;
    return handler;
}

std::optional<QColor> showColorDialog(const QColor& initial, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QFont> showFontDialog(const QFont& initial, QWidget* parent) {
    QFontDialog dialog(initial, parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Underline and strikeout are no part of the choice: their group is hidden, keeping its
    // place so that the sample beside it keeps its height.
    for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) {
        QWidget* group = effect->parentWidget();
        QSizePolicy policy = group->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        group->setSizePolicy(policy);
        group->hide();
    }
    // The sample shows the kana and kanji the view shows, not Latin letters alone.
    if (auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit")))
        sample->setText(FONT_SAMPLE_TEXT);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

} // namespace

std::optional<QColor> chooseColor(const QColor& initial, QWidget* parent) {
    if (const ColorDialogHandler& handler = colorHandler())
        return handler(initial);
    return showColorDialog(initial, parent);
}

std::optional<QFont> chooseFont(const QFont& initial, QWidget* parent) {
    if (const FontDialogHandler& handler = fontHandler())
        return handler(initial);
    return showFontDialog(initial, parent);
}

ColorDialogHandler setColorDialogHandler(ColorDialogHandler handler) {
    return std::exchange(colorHandler(), std::move(handler));
}

FontDialogHandler setFontDialogHandler(FontDialogHandler handler) {
    return std::exchange(fontHandler(), std::move(handler));
}

} // namespace ui
