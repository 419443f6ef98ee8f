/*
 * Finds a test's processes by comparing each numeric /proc entry's exe link with the canonical
 * form of the path, reads single /proc files, and has ProgramReaper send SIGTERM to every process
 * still running its path when it is destroyed.
 */
#include "Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

namespace fixtures {

QList<qint64> processesRunning(const QString& path) {
    QList<qint64> pids;
    // The exe link names the resolved file, so a path given through a symbolic link must be
    // resolved too before it can match.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid &&
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == canonical)
            pids.append(pid);
    }
    return pids;
}

QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProgramReaper::~ProgramReaper() {
    for (qint64 pid : processesRunning(path_))
        ::kill(pid_t(pid), SIGTERM);
}

} // namespace fixtures
