// The report program "RUVEVADE.exe": shows a print preview of the schedule book KDATA.mdb in
// the folder the main program handed over (beside itself when started alone), opened with the
// password handed over, from which the user prints the report or saves it as a PDF file.
//
// "RUVEVADE.exe --check" opens the database in the same way, lists what it read on standard
// output and ends, without a window: it shows whether an installation and its password
// handover work.
#include "PasswordHandover.h"
#include "ReportMessages.h"
#include "ReportWindow.h"
#include "ScheduleEntries.h"
#include "common/NoCoreDumps.h"
#include "common/ReportHandover.h"
#include "store/Dates.h"
#include "store/StoreError.h"
#include "ui/AppIcon.h"
#include "ui/HelpKey.h"
#include "ui/JapaneseLanguage.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTextStream>
#include <cstring>

namespace {

QString databasePath() {
    QString folder =
        QProcessEnvironment::systemEnvironment().value(common::REPORT_DATA_FOLDER_VARIABLE);
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return QDir(folder).filePath(QStringLiteral("KDATA.mdb"));
}

int check(const QString& password) {
    const QString path = databasePath();
    QTextStream out(stdout);
    try {
        const QVector<report::ScheduleEntry> entries = report::readEntries(path, password);
        out << "database: " << path << '\n' << "entries: " << entries.size() << '\n';
        for (const report::ScheduleEntry& entry : entries)
            out << (entry.date.isValid() ? store::dates::isoText(entry.date) : QStringLiteral("-"))
                << '\t' << entry.title << '\n';
        return 0;
    } catch (const store::StoreError& error) {
        QTextStream(stderr) << report::cannotReadText(path, error) << '\n';
        return 1;
    }
}

bool checkAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--check") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    common::forbidCoreDumps();
    const QString password = report::takeHandedKey();
    if (checkAsked(argc, argv)) {
        QCoreApplication app(argc, argv);
        return check(password);
    }

    QApplication app(argc, argv);
    ui::useJapanese(app);
    QApplication::setWindowIcon(ui::applicationIcon());
    // F1 opens the help file that lies beside the program.
    ui::HelpKey::install([] {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("MIRTE.HLP"));
    });
    std::unique_ptr<report::ReportWindow> window;
    try {
        window = std::make_unique<report::ReportWindow>(databasePath(), password);
    } catch (const store::StoreError& error) {
        report::warnCannotRead(databasePath(), error);
        return 1;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return app.exec();
}
