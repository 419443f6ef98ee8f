#pragma once

#include <QString>
#include <QVector>

namespace bench {

struct Options {
    QVector<int> sizes;
    int runs = 5;
    QString workDir;
    QString csvPath;
    // Only the report program's search and exports, not the program's windows.
    bool reportOnly = false;
    // Only the browse and entry windows: no start-up, no report program.
    bool windowsOnly = false;
    // Only the start-up rows.
    bool startupOnly = false;
    // Only generates the schedule books that are missing, measures nothing.
    bool generateOnly = false;
};

// One line of a table: the median cost through the program and of the raw baseline.
struct Figure {
    QString operation;
    double programMs = 0;
    double rawMs = -1; // below 0: no raw baseline
};

// Runs every measurement for every size and kind; false when something failed.
bool runAll(const Options& options);

} // namespace bench
