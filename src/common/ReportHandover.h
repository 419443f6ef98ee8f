#pragma once

#include <QProcessEnvironment>
#include <QString>

// How the program hands the database password and the folder of the schedule book to the
// report program "RUVEVADE.exe". The password never goes on the command line, which every
// user of the machine can read: it travels in one environment variable of the report
// program's own, which only the same user can read and which the report program clears as
// soon as it has read it. The folder travels beside it; started alone, the report program
// reads the book beside itself.
namespace common {

inline const QString REPORT_PROGRAM_NAME = QStringLiteral("RUVEVADE.exe");
inline const QString REPORT_PASSWORD_VARIABLE = QStringLiteral("RUVEVADE_DB_PASSWORD");
inline const QString REPORT_DATA_FOLDER_VARIABLE = QStringLiteral("RUVEVADE_DATA_FOLDER");

// The environment the report program starts with: the program's own, plus the password and,
// when given, the folder that holds the schedule book.
inline QProcessEnvironment reportEnvironment(const QString& password,
                                             const QString& dataFolder = QString()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(REPORT_PASSWORD_VARIABLE, password);
    if (!dataFolder.isEmpty())
        environment.insert(REPORT_DATA_FOLDER_VARIABLE, dataFolder);
    return environment;
}

} // namespace common
