#pragma once

#include <QString>

namespace app::import {

// The messages of the import of an old schedule book, shared by the start-up question and
// the command line.

// The question at start-up; names where the original will be kept.
QString convertQuestion(const QString& databasePath);
// What the program says when the user declines the conversion: the old book stays as it is,
// and how to convert it later.
QString declinedText(const QString& databasePath);
// Why an old book could not be read.
QString readFailureText(const QString& why);
// Why a read book could not be written as the new database.
QString writeFailureText(const QString& why);
// The closing message: how many records, where the original is, and how many characters
// could not be decoded.
QString conversionDoneText(qint64 records, const QString& keptOriginal, qint64 undecodable);

inline const QString WRONG_PASSWORD = QStringLiteral("パスワードが違います。");

} // namespace app::import
