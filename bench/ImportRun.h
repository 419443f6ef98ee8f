#pragma once

#include <QString>

namespace bench {

// Converts the old Jet schedule book `jetFile` (read, write, verify) `runs` times and runs
// `mdb-export` over the same table as many times in the same run; prints both medians and
// their ratio. False when a conversion or the export failed.
bool runImport(const QString& jetFile, int runs, const QString& workDir);

} // namespace bench
