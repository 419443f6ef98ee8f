#include "ReportWindow.h"

#include "BackgroundWork.h"
#include "DayBox.h"
#include "ReportMessages.h"
#include "ScheduleReport.h"
#include "WordSearch.h"
#include "store/StoreError.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace report {

ReportWindow::ReportWindow(QString databasePath, QString password)
    : databasePath_(std::move(databasePath)), password_(std::move(password)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("ミルテ手帳 印刷プレビュー"));
    printer_->setPageLayout(reportPageLayout());
    printer_->setDocName(QStringLiteral("ミルテ手帳 スケジュール一覧"));

    const QDate today = QDate::currentDate();
    allDays_ = new QRadioButton(QStringLiteral("すべての予定"), this);
    someDays_ = new QRadioButton(QStringLiteral("期間："), this);
    firstDay_ = new DayBox(QDate(today.year(), today.month(), 1), this);
    lastDay_ = new DayBox(QDate(today.year(), today.month(), today.daysInMonth()), this);
    allDays_->setChecked(true);
    auto* range = new QButtonGroup(this);
    range->addButton(allDays_);
    range->addButton(someDays_);

    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { paintReport(*report_, printer); });
    buildToolBar();
    buildSearch();
    buildExportCommands();

    rebuild();
    // Wide enough for the whole tool bar, the range, the zoom and the print commands in one row.
    resize(qMax(900, sizeHint().width()), 760);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("印刷"));
    bar->setMovable(false);
    bar->addWidget(allDays_);
    bar->addWidget(someDays_);
    bar->addWidget(firstDay_);
    bar->addWidget(new QLabel(QStringLiteral(" ～ "), this));
    bar->addWidget(lastDay_);
    auto* show = new QPushButton(QStringLiteral("表示"), this);
    bar->addWidget(show);
    bar->addSeparator();
    bar->addAction(QStringLiteral("縮小"), preview_, [this] { preview_->zoomOut(); });
    bar->addAction(QStringLiteral("拡大"), preview_, [this] { preview_->zoomIn(); });
    bar->addAction(QStringLiteral("ページ全体"), preview_, [this] { preview_->fitInView(); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("印刷..."), this, &ReportWindow::printReport);
    bar->addAction(QStringLiteral("PDFとして保存..."), this, &ReportWindow::saveAsPdf);

    connect(show, &QPushButton::clicked, this, &ReportWindow::rebuildOrWarn);
    connect(allDays_, &QRadioButton::clicked, this, &ReportWindow::rebuildOrWarn);
    connect(someDays_, &QRadioButton::clicked, this, &ReportWindow::rebuildOrWarn);
}

void ReportWindow::rebuild() {
    // A search or an export under way finishes (or is stopped) first.
    if (work_->busy())
        return;
    std::optional<DayRange> days;
    if (someDays_->isChecked()) {
        const std::optional<QDate> first = firstDay_->day();
        const std::optional<QDate> last = lastDay_->day();
        if (!first || !last) {
            warn(this, QStringLiteral("期間の日付が読めません。\n"
                                      "2026/12/13 や 令和8年12月13日 のように入力してください。"));
            return;
        }
        days = DayRange{qMin(*first, *last), qMax(*first, *last)};
    }
    if (!searchWords(searchBox_->text()).isEmpty()) {
        startSearch(days);
        return;
    }
    resultsList_->hide();
    shown_ = readEntries(databasePath_, password_, days);
    heading_ = rangeText(days);
    showEntries(shown_, heading_);
}

void ReportWindow::showEntries(const QVector<ScheduleEntry>& entries, const QString& heading) {
    report_ = buildReport(entries, heading);
    preview_->updatePreview();
    statusBar()->showMessage(QStringLiteral("%1件").arg(entries.size()));
}

void ReportWindow::rebuildOrWarn() {
    try {
        rebuild();
    } catch (const store::StoreError& error) {
        warn(this, cannotReadText(databasePath_, error));
    }
}

void ReportWindow::printReport() {
    QPrintDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() == QDialog::Accepted)
        paintReport(*report_, printer_.get());
}

void ReportWindow::saveAsPdf() {
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("PDFとして保存"),
                                     QDir::home().filePath(QStringLiteral("スケジュール一覧.pdf")),
                                     QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!saveReportPdf(*report_, path))
        warn(this, QStringLiteral("PDFファイルを保存出来ませんでした。") + QStringLiteral("\n『") +
                       path + QStringLiteral("』"));
}

} // namespace report
