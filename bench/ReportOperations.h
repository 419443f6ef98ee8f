#pragma once

#include <QString>

namespace report {
class PagedReport;
struct ReportSource;
} // namespace report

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
    // The report window: its first page shown from the start, a page in the middle and the
    // last page asked for at once, each beside raw SQLite reading the same records; the
    // whole cut and those pages painted once cut; the PDF (measurePdf).
    void measurePages(Table& table, const QString& workDir);

private:
    // The whole report cut alone, and pages painted once cut.
    void measureCut(Table& table, const report::ReportSource& source, qint64 records);
    // The PDF from its first page, per 1,000 pages, beside reading the same records; the
    // memory it took is printed.
    void measurePdf(Table& table, report::PagedReport& paged, const QString& workDir);

    QString databasePath_;
    QString password_;
    int runs_;
};

} // namespace bench
