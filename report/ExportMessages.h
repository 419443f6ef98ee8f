#pragma once

#include "EntryExport.h"

#include <QString>

namespace report {

// What an export tells the user when it ends, in the report window and on the command line
// alike. Lines are separated by "\n".

// How many records went into the file `path`, and what had to be left out or changed.
QString exportDoneText(const ExportOutcome& outcome, const QString& path);

// That nothing was written to `path`, why, and that an earlier file of that name is as it was.
QString exportFailedText(const ExportOutcome& outcome, const QString& path);

} // namespace report
