#pragma once

#include "ScheduleEntries.h"

#include <QMainWindow>
#include <QTextDocument>
#include <memory>

class QPrintPreviewWidget;
class QPrinter;
class QRadioButton;

namespace report {

class DayBox;

// The report program's window: a print preview of the schedule report over the records of
// all days or of a chosen range of days, from which the user prints or saves a PDF file.
class ReportWindow : public QMainWindow {
    Q_OBJECT

public:
    // Reads from `databasePath` with `password`. Throws store::StoreError when the first
    // reading fails.
    ReportWindow(QString databasePath, QString password);
    ~ReportWindow() override;

    QPrintPreviewWidget* preview() const { return preview_; }
    const QTextDocument* report() const { return report_.get(); }

private:
    void buildToolBar();
    // Reads the records of the chosen range and lays the report out again.
    void rebuild();
    void rebuildOrWarn();
    void printReport();
    void saveAsPdf();

    QString databasePath_;
    QString password_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QTextDocument> report_;
    QPrintPreviewWidget* preview_;
    QRadioButton* allDays_;
    QRadioButton* someDays_;
    DayBox* firstDay_;
    DayBox* lastDay_;
};

} // namespace report
