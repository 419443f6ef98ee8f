#pragma once

#include "ui/ProgramWindow.h"
#include "windows/browse/TextBoxAppearance.h"

#include <QLineEdit>
#include <QPushButton>

// The display settings window: the user chooses the enlarged view's background colour, text
// colour and font on a preview and saves them to the display settings file. Each opening
// starts again from the file.
class KAKUDAI_SET : public ui::ProgramWindow {
    Q_OBJECT

public:
    KAKUDAI_SET();

    // The preview: a sample text in the settings being chosen.
    QLineEdit* Text1;
    // "背景色": chooses the preview's background colour.
    QPushButton* Command3;
    // "文字色": chooses the preview's text colour.
    QPushButton* Command4;
    // "フォント": chooses the preview's font, size, bold and italic.
    QPushButton* Command5;
    // "設定": saves the preview's settings and closes the window.
    QPushButton* Command1;
    // "キャンセル": closes the window without saving.
    QPushButton* Command2;

protected:
    void unload() override;

private:
    void placeAtViewCorner();
    void chooseBackColour();
    void chooseTextColour();
    void chooseFont();
    void saveSettings();

    TextBoxAppearance preview_;
};
