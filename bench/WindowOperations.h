#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace store {
class Database;
struct Query;
} // namespace store

namespace bench {

class Table;

// Drives the program's own windows over one database file, as a user would, and measures each
// operation beside raw SQLite running the same statement over the same file.
class WindowOperations {
public:
    WindowOperations(const QString& databasePath, const QString& password, int runs);
    ~WindowOperations();

    // Start-up to the main window shown (the backup copy taken, the key derived from the
    // password as in a new process), and on to the copy checked and promoted, each beside the
    // system's copy of the file plus the probe's open.
    void measureStartup(Table& table);
    // The browse window: load, every listing, sort and search, and scrolling the grid.
    void measureBrowsing(Table& table, store::Database& raw);
    // The entry window: load, moves, save, add and delete.
    void measureEntry(Table& table, store::Database& raw);

    // Memory that listing every record added, per listed record.
    double bytesPerListedEntry() const { return bytesPerEntry_; }

private:
    void restoreGlobals();
    double rawKeysetMs(store::Database& db, const store::Query& query);

    QString databasePath_;
    QString password_;
    int runs_;
    double bytesPerEntry_ = 0;
    // The IDs the raw baseline reads, kept between its runs.
    std::vector<qint64> rawIds_;
};

} // namespace bench
