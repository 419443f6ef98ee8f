#include "windows/main/S_MAIN.h"

#include "ui/Controls.h"
#include "ui/HelpViewer.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/entry/S_WRITE.h"
#include "windows/main/CalendarImport.h"
#include "windows/main/I_VER.h"
#include "windows/main/REPORT_RUN.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QAction>
#include <QLayout>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QToolBar>

namespace {

// The menu bar of the narrow main window: both commands stand on the bar itself, with less
// room around them than the platform's style gives.
class CompactMenuBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_MenuBarHMargin || metric == PM_MenuBarItemSpacing)
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

S_MAIN::S_MAIN() {
    setWindowTitle(ui::APP_TITLE);
    // Minimize and close, no maximize.
    ui::setTitleButtons(this, ui::TitleButtons::MinimizeAndClose);
    HelpContextID = 3;

    // Two menu bar commands that act at once; neither opens a drop-down list.
    menuBar()->setNativeMenuBar(false);
    auto* compact = new CompactMenuBarStyle;
    compact->setParent(menuBar());
    menuBar()->setStyle(compact);
    HELP_PRN = menuBar()->addAction(QStringLiteral("ヘルプ（&H）"));
    SU_VER = menuBar()->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報（&A）"));
    connect(HELP_PRN, &QAction::triggered, this, [] { ui::sendF1(); });
    connect(SU_VER, &QAction::triggered, this, [] { ui::showWindowNormal<I_VER>(); });
    // The bar has room for its two commands only: the import stands on a row of its own
    // below it, where the user sees it, above the client area, so that the buttons keep their
    // places. Ctrl+I reaches it from the keyboard.
    auto* commands = new QToolBar(this);
    commands->setObjectName(QStringLiteral("importBar"));
    commands->setMovable(false);
    commands->setFloatable(false);
    commands->toggleViewAction()->setVisible(false);
    commands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, commands);
    setContextMenuPolicy(Qt::NoContextMenu);
    ICS_IMPORT = commands->addAction(QStringLiteral("予定の読み込み…"));
    ICS_IMPORT->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ICS_IMPORT->setShortcutContext(Qt::WindowShortcut);
    connect(ICS_IMPORT, &QAction::triggered, this, [this] { calendar_import::askAndImport(this); });

    setClientSizeTwips(2892, 1800, Border::Sizable);
    QWidget* c = client();
    Command1 = ui::place(new QPushButton(QStringLiteral("スケジュール記入"), c), "Command1", 360, 0,
                         2172, 252);
    Command2 = ui::place(new QPushButton(QStringLiteral("スケジュール表示／修正"), c), "Command2",
                         360, 360, 2172, 252);
    Command4 =
        ui::place(new QPushButton(QStringLiteral("印刷"), c), "Command4", 360, 720, 2172, 252);
    Command5 = ui::place(new QPushButton(QStringLiteral("セキュリティ"), c), "Command5", 360, 1080,
                         2172, 252);
    Command3 =
        ui::place(new QPushButton(QStringLiteral("終了"), c), "Command3", 360, 1440, 2172, 252);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command4);
    setTabOrder(Command4, Command5);
    setTabOrder(Command5, Command3);

    connect(Command1, &QPushButton::clicked, this, [] { ui::showWindowNormal<S_WRITE>(); });
    connect(Command2, &QPushButton::clicked, this, [] { ui::showWindowNormal<S_PRN>(); });
    connect(Command4, &QPushButton::clicked, this, [] { REPORT_RUN(); });
    connect(Command5, &QPushButton::clicked, this, [] { ui::showWindow<DB_PASWARD_SET>(); });
    connect(Command3, &QPushButton::clicked, this, &S_MAIN::exitProgram);

    // The client area's top-left corner lies at (1980, 3168) on the screen.
    layout()->activate();
    setGeometry(QRect(ui::twipsPoint(1980, 3168) - c->geometry().topLeft(), size()));
}

void S_MAIN::exitProgram() {
    ui::unloadWindow<S_WRITE>();
    ui::unloadWindow<S_PRN>();
    ui::unloadWindow<DB_PASWARD_SET>();
    close();
}

void S_MAIN::unload() {
    ui::HelpViewer::quit();
    ui::unloadWindow<S_WRITE>();
    ui::unloadWindow<S_PRN>();
    ui::unloadWindow<I_VER>();
    ui::unloadWindow<DB_PASWARD_SET>();
}
