#include "app/Startup.h"
#include "common/Globals.h"
#include "ui/ActivationTracker.h"
#include "ui/AppIcon.h"
#include "ui/HelpKey.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Every window carries the program's icon; F1 and the activation sequences work in every
    // window.
    QApplication::setWindowIcon(ui::applicationIcon());
    ui::ActivationTracker::install();
    ui::HelpKey::install([] { return HELP_FILE; });
    // Start-up shows the main window, or has ended the program (failure reported, or the
    // password prompt cancelled); the event loop runs only in the first case.
    if (Main(QCoreApplication::applicationFilePath()) == StartResult::Ended)
        return 0;
    return app.exec();
}
