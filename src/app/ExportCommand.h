#pragma once

#include <QString>
#include <QStringList>

namespace app {

// `mirte --export csv|ics|text FILE [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--as-stored]`:
// writes the schedule book of the program's data folder (beside `executablePath` when the
// program may write there, otherwise the user's own data folder) to FILE, in the same format
// and through the same code as the report program's exports: every record, or those dated
// within the days given. `--as-stored` writes CSV texts exactly as stored, without the
// apostrophe that keeps a spreadsheet from running them as formulas.
//
// The book is only read, so the program may be running meanwhile; a book held by the
// password window cannot be read until that window closes. The password, when the book has
// one, is read from the terminal without echo, or from standard input when that is no
// terminal. How many records were written, or why nothing was, goes to the terminal. Returns
// the exit code: 0 only when the whole file was written, 2 for arguments it does not know.
int runExportCommand(const QString& executablePath, const QStringList& arguments);

} // namespace app
