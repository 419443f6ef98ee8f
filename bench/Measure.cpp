/*
 * Reads this process's memory figures from Linux's /proc and getrusage, and times processor use
 * with the per-process CPU clock.
 */
#include "Measure.h"

#include <QFile>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident page count. For example, 2,500 pages of 4,096
    // bytes give 10,240,000 bytes; 0 when the file cannot be read.
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, hence the factor 1024.
    return qint64(usage.ru_maxrss) * 1024;
}

double cpuMs(const std::function<void()>& work) {
    timespec before{};
    timespec after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    // Seconds and nanoseconds are subtracted apart, so a negative nanosecond difference is made up
    // by the seconds.
    return double(after.tv_sec - before.tv_sec) * 1e3 +
           double(after.tv_nsec - before.tv_nsec) / 1e6;
}

} // namespace bench
