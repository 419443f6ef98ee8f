#pragma once

#include <QList>
#include <QString>

namespace bench {

// For each size: writes a generated book of that many records as an .ics file through the
// program's own export, then times the program's import of that file into an empty book
// (reading, unfolding and writing in one transaction) beside libical parsing the same file
// alone, `runs` times each in the same run; prints both medians and their ratio. False when
// a step failed.
bool runCalendarImport(const QList<int>& sizes, int runs, const QString& workDir);

} // namespace bench
