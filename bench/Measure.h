#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QVector>
#include <algorithm>
#include <functional>

namespace bench {

// Milliseconds taken by one call.
inline double timeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds of processor time (user and system) the program spent in one call: on a
// machine others share, the figure that the waiting for a processor does not swell.
double cpuMs(const std::function<void()>& work);

inline double median(QVector<double> values) {
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int mid = int(values.size()) / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Resident memory now and at its peak, in bytes.
qint64 residentBytes();
qint64 peakResidentBytes();

} // namespace bench
