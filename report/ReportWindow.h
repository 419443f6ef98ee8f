#pragma once

#include "EntryExport.h"
#include "ScheduleEntries.h"

#include <QMainWindow>
#include <QTextDocument>
#include <memory>

class QLineEdit;
class QTableView;
class QPrintPreviewWidget;
class QPrinter;
class QRadioButton;

namespace report {

class DayBox;
class BackgroundWork;
class SearchResultsModel;

// The report program's window: a print preview of the schedule report over the records of
// all days or of a chosen range of days, from which the user prints or saves a PDF file.
// Words typed in the search box narrow the records to those that hold them all, listed with
// the words in context beside the preview; the records shown can be exported to CSV,
// iCalendar or plain text.
class ReportWindow : public QMainWindow {
    Q_OBJECT

public:
    // Reads from `databasePath` with `password`. Throws store::StoreError when the first
    // reading fails.
    ReportWindow(QString databasePath, QString password);
    ~ReportWindow() override;

    QPrintPreviewWidget* preview() const { return preview_; }
    const QTextDocument* report() const { return report_.get(); }
    QLineEdit* searchBox() const { return searchBox_; }
    QTableView* resultsList() const { return resultsList_; }
    BackgroundWork* work() const { return work_; }

private:
    void buildToolBar();
    // Reads the records of the chosen range and lays the report out again.
    void rebuild();
    void rebuildOrWarn();
    void printReport();
    void saveAsPdf();
    // Lays the report out over `entries` under `heading` and shows it.
    void showEntries(const QVector<ScheduleEntry>& entries, const QString& heading);

    // The word search (ReportWindowSearch.cpp).
    void buildSearch();
    void startSearch(const std::optional<DayRange>& days);
    void showChosenResults();
    // The exports (ReportWindowExport.cpp).
    void buildExportCommands();
    void exportShown(ExportFormat format);

    QString databasePath_;
    QString password_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QTextDocument> report_;
    QPrintPreviewWidget* preview_;
    QRadioButton* allDays_;
    QRadioButton* someDays_;
    DayBox* firstDay_;
    DayBox* lastDay_;

    // What the range and the search chose: what the report shows and an export writes.
    QVector<ScheduleEntry> shown_;
    QString heading_;
    QLineEdit* searchBox_;
    QTableView* resultsList_;
    SearchResultsModel* results_;
    BackgroundWork* work_;
};

} // namespace report
