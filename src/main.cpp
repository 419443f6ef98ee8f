#include "app/CalendarImportCommand.h"
#include "app/ExportCommand.h"
#include "app/Startup.h"
#include "app/import/ImportCommand.h"
#include "common/Globals.h"
#include "common/NoCoreDumps.h"
#include "ui/ActivationTracker.h"
#include "ui/AppIcon.h"
#include "ui/HelpKey.h"
#include "ui/JapaneseLanguage.h"

#include <QApplication>

int main(int argc, char** argv) {
    common::forbidCoreDumps();
    // `mirte --import-old FILE` converts an old schedule book on the terminal, without windows.
    if (argc == 3 && QByteArray(argv[1]) == "--import-old") {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("mirte"));
        return app::import::runImportCommand(QCoreApplication::applicationFilePath(),
                                             QString::fromLocal8Bit(argv[2]));
    }
    // `mirte --import-ics FILE` brings the events of an iCalendar file in as entries.
    if (argc == 3 && QByteArray(argv[1]) == "--import-ics") {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("mirte"));
        return app::runCalendarImportCommand(QCoreApplication::applicationFilePath(),
                                             QString::fromLocal8Bit(argv[2]));
    }
    // `mirte --export FORMAT FILE` writes the schedule book to an open format, without windows.
    if (argc >= 2 && QByteArray(argv[1]) == "--export") {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("mirte"));
        return app::runExportCommand(QCoreApplication::applicationFilePath(),
                                     QCoreApplication::arguments().mid(2));
    }
    QApplication app(argc, argv);
    ui::useJapanese(app);
    // Names the user's own data folder of an installed program (~/.local/share/mirte), and
    // ties the windows to the menu entry that shows the program's name and icon.
    QCoreApplication::setApplicationName(QStringLiteral("mirte"));
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.mirte.techo"));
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
