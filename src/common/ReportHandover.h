#pragma once

#include <QProcessEnvironment>
#include <QString>

// How the program hands the database password to the report program "RUVEVADE.exe". The
// password never goes on the command line, which every user of the machine can read: it
// travels in one environment variable of the report program's own, which only the same user
// can read and which the report program clears as soon as it has read it.
namespace common {

inline const QString REPORT_PROGRAM_NAME = QStringLiteral("RUVEVADE.exe");
inline const QString REPORT_PASSWORD_VARIABLE = QStringLiteral("RUVEVADE_DB_PASSWORD");

// The environment the report program starts with: the program's own, plus the password.
inline QProcessEnvironment reportEnvironment(const QString& password) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(REPORT_PASSWORD_VARIABLE, password);
    return environment;
}

} // namespace common
