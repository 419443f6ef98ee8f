#include "windows/main/I_VER.h"

#include "ui/AppIcon.h"
#include "ui/Controls.h"
#include "ui/JapaneseFonts.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowRegistry.h"
#include "windows/main/S_MAIN.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {

// The version line's typeface: the Japanese serif the program was designed with, or the
// serif Japanese face of the system when that is not installed.
QFont versionFont() {
    QFont font;
    font.setFamilies(ui::proportionalMinchoFamilies());
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(10.2);
    return font;
}

// The designed face sets full-width letters narrower than a full square; a face that gives
// each its full square is drawn closer together, so that the whole line shows in the part of
// the label that lies inside the window.
void fitLineInto(QLabel* label, int width) {
    QFont font = label->font();
    const int advance = QFontMetrics(font).horizontalAdvance(label->text());
    if (advance <= width)
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, qreal(width - advance) / label->text().size());
    label->setFont(font);
}

} // namespace

I_VER::I_VER() {
    setWindowTitle(QStringLiteral("ミルテ手帳のﾊﾞｰｼﾞｮﾝ情報"));
    // A title bar without control box, minimize or maximize button.
    ui::setTitleButtons(this, ui::TitleButtons::None);
    setClientSizeTwips(4164, 912);
    QWidget* c = client();

    Image1 = new QLabel(c);
    Image1->setGeometry(ui::twipsRect(120, 120, 384, 384));
    // The icon's drawing at the size of the picture box.
    Image1->setPixmap(ui::applicationIconImage(Image1->width()));

    Label1 = new QLabel(QStringLiteral("ミルテ手帳　Ｖｅｒｓｉｏｎ　２．０１"), c);
    Label1->setGeometry(ui::twipsRect(600, 240, 3732, 252));
    Label1->setFont(versionFont());
    fitLineInto(Label1, c->width() - Label1->x());
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);

    Label2 = new QLabel(QStringLiteral("個人用スケジュール帳"), c);
    Label2->setGeometry(ui::twipsRect(600, 600, 2292, 252));

    Command1 = new QPushButton(QStringLiteral("OK"), c);
    Command1->setGeometry(ui::twipsRect(3360, 600, 732, 252));
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &I_VER::close);

    ui::placeAboveMainWindow(this, ui::loadedWindow<S_MAIN>());
}
