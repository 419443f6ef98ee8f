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
    // The report window: its first page shown from the start, a page in the middle and the
    // last page once cut, and the PDF of the whole book per 1,000 pages, each beside raw
    // SQLite reading the same records; the memory the PDF took is printed.
    void measurePages(Table& table, const QString& workDir);

private:
    QString databasePath_;
    QString password_;
    int runs_;
};

} // namespace bench
