#pragma once

#include <QProcessEnvironment>
#include <QString>

// How the program hands the key of the schedule book and its folder to the report program
// "RUVEVADE.exe". The report program gets the key derived from the password, never the
// password, so it derives nothing and the password stays in this program alone. The key
// never goes on the command line, which every user of the machine can read: it travels in
// one environment variable of the report program's own, which only the same user can read
// and which the report program clears as soon as it has read it. The folder travels beside
// it; started alone, the report program reads the book beside itself.
namespace common {

inline const QString REPORT_PROGRAM_NAME = QStringLiteral("RUVEVADE.exe");
inline const QString REPORT_KEY_VARIABLE = QStringLiteral("RUVEVADE_DB_KEY");
inline const QString REPORT_DATA_FOLDER_VARIABLE = QStringLiteral("RUVEVADE_DATA_FOLDER");

// The environment the report program starts with: the program's own, plus the key (empty for
// a book without a password) and, when given, the folder that holds the schedule book.
inline QProcessEnvironment reportEnvironment(const QString& key,
                                             const QString& dataFolder = QString()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(REPORT_KEY_VARIABLE, key);
    if (!dataFolder.isEmpty())
        environment.insert(REPORT_DATA_FOLDER_VARIABLE, dataFolder);
    return environment;
}

} // namespace common
