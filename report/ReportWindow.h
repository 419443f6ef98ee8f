#pragma once

#include "EntryExport.h"
#include "PagedReport.h"
#include "ScheduleEntries.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTableView;
class QToolBar;

namespace report {

class DayBox;
class BackgroundWork;
class PageView;
class SearchResultsModel;

// The report program's window: a print preview of the schedule report over the records of
// all days or of a chosen range of days, page by page, from which the user prints or saves a
// PDF file. The first page shows at once; the pages are cut while the user reads.
// Words typed in the search box narrow the records to those that hold them all, listed with
// the words in context beside the preview; the records shown can be exported to CSV,
// iCalendar or plain text.
class ReportWindow : public QMainWindow {
    Q_OBJECT

public:
    // The help topic F1 opens in this window.
    static constexpr int HELP_TOPIC = 30;

    // Reads from `databasePath` with `password`. Throws store::StoreError when the first
    // reading fails.
    ReportWindow(QString databasePath, QString password);
    ~ReportWindow() override;

    PageView* pageView() const { return pageView_; }
    PagedReport* report() const { return report_; }
    QSpinBox* pageBox() const { return pageBox_; }
    QLabel* pageCount() const { return pageCount_; }
    QLineEdit* searchBox() const { return searchBox_; }
    QTableView* resultsList() const { return resultsList_; }
    BackgroundWork* work() const { return work_; }

private:
    void buildToolBar();
    // Reads the records of the chosen range and lays the report out again.
    void rebuild();
    void rebuildOrWarn();
    void buildPageCommands(QToolBar* bar);
    void printReport();
    void saveAsPdf();
    // Cuts the report over `source` into pages and shows its first page.
    void showReport(ReportSource source);
    // The page count beside the page number and the number of records below, as far as known.
    void showPageCount();

    // The word search (ReportWindowSearch.cpp).
    void buildSearch();
    void startSearch(const std::optional<DayRange>& days);
    void showChosenResults();
    // Shows the list of what a search found, its words in context in view.
    void showResultsList();
    // The exports (ReportWindowExport.cpp).
    void buildExportCommands();
    void exportShown(ExportFormat format);

    QString databasePath_;
    QString password_;
    std::unique_ptr<QPrinter> printer_;
    std::shared_ptr<EntryLookup> lookup_;
    PagedReport* report_ = nullptr;
    bool countShown_ = false;
    QScrollArea* scroller_;
    PageView* pageView_;
    QSpinBox* pageBox_;
    QLabel* pageCount_;
    QRadioButton* allDays_;
    QRadioButton* someDays_;
    DayBox* firstDay_;
    DayBox* lastDay_;

    // What the range and the search chose: what the report shows and an export writes.
    ReportSource chosen_;
    QLineEdit* searchBox_;
    QTableView* resultsList_;
    SearchResultsModel* results_;
    BackgroundWork* work_;
};

} // namespace report
