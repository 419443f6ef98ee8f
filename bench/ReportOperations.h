#pragma once

#include <QString>

namespace bench {

class Table;

// The report program's word search and exports over one database file.
class ReportOperations {
public:
    ReportOperations(QString databasePath, QString password, int runs);

    // The word search beside raw SQLite scanning the same columns with LIKE; each side opens
    // the file (with its key) and reads the records found.
    void measureSearch(Table& table);
    // Every record exported to each format, with its throughput printed.
    void measureExport(Table& table, const QString& workDir);
    // The range's calendar: opening it (the book opens with it) and turning its months.
    void measureRangeCalendar(Table& table);

private:
    QString databasePath_;
    QString password_;
    int runs_;
};

} // namespace bench
