#pragma once

#include <QString>

namespace bench {

// Draws the cost of the main operations against the number of records (both on log scales)
// from the benchmark's CSV file into a PNG image. False when the CSV cannot be read.
bool drawPlot(const QString& csvPath, const QString& pngPath);

} // namespace bench
