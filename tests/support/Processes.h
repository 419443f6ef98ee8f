#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Looking at the processes a test started (Linux /proc).
namespace fixtures {

// The processes whose executable is `path`.
QList<qint64> processesRunning(const QString& path);

// One file of /proc/<pid>/, such as "environ" or "cmdline"; empty when it cannot be read.
QByteArray procFile(qint64 pid, const char* name);

// Ends, when it goes out of scope, every process still running `path`: a program started by
// a test never outlives it, whatever the test found.
class ProgramReaper {
public:
    explicit ProgramReaper(QString path) : path_(std::move(path)) {}
    ~ProgramReaper();
    ProgramReaper(const ProgramReaper&) = delete;
    ProgramReaper& operator=(const ProgramReaper&) = delete;

private:
    QString path_;
};

} // namespace fixtures
