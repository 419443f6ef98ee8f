#include "windows/browse/KAKUDAI_SET.h"

#include "common/Globals.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/DisplaySettingsFile.h"
#include "windows/browse/KAKU_GREP.h"

#include <QApplication>
#include <QFontInfo>

KAKUDAI_SET::KAKUDAI_SET()
    : Text1(new QLineEdit(QStringLiteral("データベース"), client())),
      Command3(ui::place(new QPushButton(QStringLiteral("背景色"), client()), "Command3", 4680, 120,
                         1092, 372)),
      Command4(ui::place(new QPushButton(QStringLiteral("文字色"), client()), "Command4", 4680, 480,
                         1092, 372)),
      Command5(ui::place(new QPushButton(QStringLiteral("フォント"), client()), "Command5", 4680,
                         840, 1092, 372)),
      Command1(ui::place(new QPushButton(QStringLiteral("設定"), client()), "Command1", 4680, 1320,
                         1092, 372)),
      Command2(ui::place(new QPushButton(QStringLiteral("キャンセル"), client()), "Command2", 4680,
                         1680, 1092, 372)),
      preview_(Text1) {
    setWindowTitle(QStringLiteral("拡大設定"));
    // A sizable border, the close box, no minimize and no maximize button.
    ui::setTitleButtons(this, ui::TitleButtons::Close);
    resize(ui::twipsSize(5904, 2172));

    ui::place(Text1, "Text1", 120, 120, 4452, 1932);
    Text1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command5);
    setTabOrder(Command5, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Text1);
    Command3->setFocus();

    connect(Command3, &QPushButton::clicked, this, &KAKUDAI_SET::chooseBackColour);
    connect(Command4, &QPushButton::clicked, this, &KAKUDAI_SET::chooseTextColour);
    connect(Command5, &QPushButton::clicked, this, &KAKUDAI_SET::chooseFont);
    connect(Command1, &QPushButton::clicked, this, &KAKUDAI_SET::saveSettings);
    connect(Command2, &QPushButton::clicked, this, &KAKUDAI_SET::close);

    placeAtViewCorner();
    // A file that cannot be read leaves the preview as far as it got.
    preview_.apply(display::readDisplaySettings(KAKUDAI_PATH));
}

void KAKUDAI_SET::placeAtViewCorner() {
    const KAKU_GREP* view = ui::loadedWindow<KAKU_GREP>();
    if (!view) {
        placeAtTwips(2316, 2868);
        return;
    }
    // Top-right corner on the view's top-right corner. This window's frame is as wide as the
    // view's, which is known once the view is on the screen.
    const QRect viewFrame = view->frameGeometry();
    const int frameWidth = viewFrame.width() - view->width();
    move(viewFrame.x() + viewFrame.width() - (width() + frameWidth), viewFrame.y());
}

void KAKUDAI_SET::chooseBackColour() {
    const QColor shown = display::toColor(preview_.backColour(), QApplication::palette(Text1));
    if (const std::optional<QColor> chosen = ui::chooseColor(shown, this))
        preview_.setBackColour(display::fromColor(*chosen));
}

void KAKUDAI_SET::chooseTextColour() {
    const QColor shown = display::toColor(preview_.textColour(), QApplication::palette(Text1));
    if (const std::optional<QColor> chosen = ui::chooseColor(shown, this))
        preview_.setTextColour(display::fromColor(*chosen));
}

void KAKUDAI_SET::chooseFont() {
    const display::DisplaySettings now = preview_.current();
    // The dialog lists the installed faces: it opens on the face the preview is shown in, which
    // stands in for a named face that is not installed.
    QFont initial(QFontInfo(Text1->font()).family());
    initial.setPointSizeF(double(now.fontSize) / display::FONT_SIZE_UNIT);
    initial.setBold(now.bold);
    initial.setItalic(now.italic);
    const std::optional<QFont> chosen = ui::chooseFont(initial, this);
    if (!chosen)
        return;
    const double points =
        chosen->pointSizeF() > 0 ? chosen->pointSizeF() : QFontInfo(*chosen).pointSizeF();
    preview_.setFontName(chosen->family());
    preview_.setFontSize(qRound64(points * display::FONT_SIZE_UNIT));
    preview_.setBold(chosen->bold());
    preview_.setItalic(chosen->italic());
}

void KAKUDAI_SET::saveSettings() {
    // A failed write leaves the window open for another try.
    if (display::writeDisplaySettings(KAKUDAI_PATH, preview_.current()))
        close();
}

void KAKUDAI_SET::unload() {
    // The view takes the focus back; its activation applies the file.
    if (KAKU_GREP* view = ui::loadedWindow<KAKU_GREP>())
        view->activateWindow();
}
