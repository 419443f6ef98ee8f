#pragma once

#include <QString>

// A file layer for SQLite that fails on demand, as a full disk or a failing disk would. While it
// lives it is SQLite's default file layer, so every database the program opens afterwards goes
// through it; it passes everything on to the real file layer until a fault is armed.
class FaultyVfs {
public:
    enum class Fault {
        DiskFull,   // writes fail as on a full disk
        WriteError, // writes fail with an I/O error
        SyncError,  // forcing a file to disk fails
    };
    // Which files the fault hits.
    enum class Target { Database, Journal, Any };

    FaultyVfs();
    ~FaultyVfs();
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    // From now on every write (or sync) of a target file fails, after `spared` of them passed.
    void arm(Fault fault, Target target, int spared = 0);
    void disarm();
    // How many operations failed since the last arm.
    int failures() const;
};
