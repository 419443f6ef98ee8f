#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Start-up shows the main window, or has ended the program (failure reported, or the
    // password prompt cancelled); the event loop runs only in the first case.
    if (Main(QCoreApplication::applicationFilePath()) == StartResult::Ended)
        return 0;
    return app.exec();
}
