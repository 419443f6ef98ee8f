/*
 * A preview window for the report. Its tool bar picks all days or a date range, a search, the zoom
 * and the page. rebuild turns those choices into a ReportSource, or starts a search, and
 * showReport replaces the PagedReport that the PageView shows. Printing and saving as PDF both run
 * paintAllPages under a window-modal progress dialog, and the dialog's cancel button stops the
 * pass. lookup_ is one connection shared by every report shown, while the day boxes open their own
 * connection each time they need one.
 */
#include "ReportWindow.h"

#include "BackgroundWork.h"
#include "DayBox.h"
#include "PageView.h"
#include "ReportMessages.h"
#include "ReportOutput.h"
#include "ScheduleReport.h"
#include "WordSearch.h"
#include "common/FailureLog.h"
#include "store/Database.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace report {

namespace {

// The English locale always groups digits with commas, whatever the system locale: 12345 becomes
// "12,345".
QString withSeparators(qint64 number) {
    return QLocale(QLocale::English).toString(number);
}

// A progress dialog for one long piece of work the user waits for, with "中止".
std::unique_ptr<QProgressDialog> progressDialog(QWidget* parent, const QString& what) {
    // A range of 0 to 0 shows a busy bar until showPagesDone sets a maximum.
    auto dialog = std::make_unique<QProgressDialog>(what, QStringLiteral("中止"), 0, 0, parent);
    dialog->setWindowTitle(REPORT_TITLE);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(0);
    // Automatic close and reset are off because the total is an estimate that can be reached and
    // then passed; the caller decides when the dialog goes.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->show();
    return dialog;
}

// Shows on `progress` that `done` of `total` pages are painted, the total "約" until it is
// `exact`; whether to go on.
bool showPagesDone(QProgressDialog& progress, const QString& what, qint64 done, qint64 total,
                   bool exact) {
    // QProgressDialog takes int values, so page counts above INT_MAX are clamped.
    progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
    progress.setValue(int(qMin<qint64>(done, INT_MAX)));
    progress.setLabelText(
        what + QStringLiteral(" %1 / %2ページ")
                   .arg(withSeparators(done),
                        (exact ? QString() : QStringLiteral("約")) + withSeparators(total)));
    // The painting runs on this thread, so events are handled here to let the cancel click and the
    // repaint get through.
    QApplication::processEvents();
    return !progress.wasCanceled();
}

} // namespace

ReportWindow::ReportWindow(QString databasePath, QString password)
    : databasePath_(std::move(databasePath)), password_(std::move(password)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("ミルテ手帳 印刷プレビュー"));
    setProperty("HelpContextID", HELP_TOPIC);
    printer_->setPageLayout(reportPageLayout());
    printer_->setDocName(QStringLiteral("ミルテ手帳 スケジュール一覧"));
    // A file that cannot be read keeps the window from opening at all; the connection that
    // found it readable reads the records of the pages shown.
    lookup_ = std::make_shared<EntryLookup>(openForReading(databasePath_, password_));

    const QDate today = QDate::currentDate();
    allDays_ = new QRadioButton(QStringLiteral("すべての予定"), this);
    someDays_ = new QRadioButton(QStringLiteral("期間："), this);
    // Each call opens a new connection with the window's path and password.
    const DayBox::BookOpener openBook = [this] { return openForReading(databasePath_, password_); };
    // The range starts as the current month, from its first day to its last.
    firstDay_ = new DayBox(QDate(today.year(), today.month(), 1), openBook, this);
    lastDay_ = new DayBox(QDate(today.year(), today.month(), today.daysInMonth()), openBook, this);
    allDays_->setChecked(true);
    auto* range = new QButtonGroup(this);
    range->addButton(allDays_);
    range->addButton(someDays_);

    pageView_ = new PageView(this);
    pageView_->setObjectName(QStringLiteral("pageView"));
    scroller_ = new QScrollArea(this);
    scroller_->setWidget(pageView_);
    scroller_->setAlignment(Qt::AlignHCenter);
    scroller_->setBackgroundRole(QPalette::Dark);
    pageView_->resize(pageView_->sizeHint());
    buildToolBar();
    buildSearch();
    buildExportCommands();
    // The search bar is found by its object name, so buildSearch has to run before this call.
    buildPageCommands(findChild<QToolBar*>(QStringLiteral("searchBar")));

    // Shows the first report, all days with no search, before the window is sized.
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
    const auto zoomBy = [this](qreal factor) { pageView_->setZoom(pageView_->zoom() * factor); };
    bar->addAction(QStringLiteral("縮小"), this, [zoomBy] { zoomBy(1 / 1.25); });
    bar->addAction(QStringLiteral("拡大"), this, [zoomBy] { zoomBy(1.25); });
    // sizeHint divided by zoom is taken as the unzoomed page. With a viewport of 800×600 and a
    // page of 600×850, the zoom becomes min(1.33, 0.71) = 0.71.
    bar->addAction(QStringLiteral("ページ全体"), this, [this] {
        const QSize room = scroller_->viewport()->size();
        const QSize page = pageView_->sizeHint() / pageView_->zoom();
        pageView_->setZoom(
            qMin(qreal(room.width()) / page.width(), qreal(room.height()) / page.height()));
    });
    bar->addSeparator();
    bar->addAction(QStringLiteral("印刷..."), this, &ReportWindow::printReport);
    bar->addAction(QStringLiteral("PDFとして保存..."), this, &ReportWindow::saveAsPdf);

    // Every range change goes through rebuildOrWarn, so a StoreError from rebuild becomes a
    // warning box.
    connect(show, &QPushButton::clicked, this, &ReportWindow::rebuildOrWarn);
    connect(allDays_, &QRadioButton::clicked, this, &ReportWindow::rebuildOrWarn);
    connect(someDays_, &QRadioButton::clicked, this, &ReportWindow::rebuildOrWarn);
}

void ReportWindow::buildPageCommands(QToolBar* bar) {
    bar->addSeparator();
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setRange(1, 1);
    // With keyboard tracking off, the page changes only when typing is finished, so typing "12"
    // does not stop at page 1 first.
    pageBox_->setKeyboardTracking(false);
    pageBox_->setToolTip(QStringLiteral("ページ番号を入れると、そのページを表示します"));
    pageCount_ = new QLabel(this);
    pageCount_->setObjectName(QStringLiteral("pageCount"));
    bar->addAction(QStringLiteral("前へ"), this, [this] { pageBox_->stepDown(); });
    bar->addWidget(pageBox_);
    bar->addAction(QStringLiteral("次へ"), this, [this] { pageBox_->stepUp(); });
    bar->addWidget(pageCount_);
    // The spin box counts from 1, while PageView counts pages from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this,
            [this](int page) { pageView_->showPage(page - 1); });
    connect(pageView_, &PageView::pageChanged, this, [this] {
        // Each new page is shown from its top, and the "n / total" label follows the page.
        scroller_->verticalScrollBar()->setValue(0);
        showPageCount();
    });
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
            warn(QStringLiteral("期間の日付が読めません。\n"
                                "2026/12/13 や 令和8年12月13日 のように入力してください。"));
            return;
        }
        // The dates are put in order, so entering 3/31 and then 3/1 gives the range 3/1 to 3/31.
        days = DayRange{qMin(*first, *last), qMax(*first, *last)};
    }
    // When the search box holds words, the search runs over the same days instead of showing the
    // plain report.
    if (!searchWords(searchBox_->text()).isEmpty()) {
        startSearch(days);
        return;
    }
    resultsList_->hide();
    // A null entry list makes the report read its records from the book, and every report shares
    // the same lookup_.
    chosen_ = ReportSource{databasePath_, password_, days, nullptr, rangeText(days), lookup_};
    showReport(chosen_);
}

void ReportWindow::showReport(ReportSource source) {
    // The report shown before stops being cut and goes.
    delete report_;
    report_ = new PagedReport(std::move(source), this);
    connect(report_, &PagedReport::pagesAdded, this, &ReportWindow::showPageCount);
    // The lambda captures this report rather than report_, and it marks the report with "warned"
    // so that its failure is told once, even though pagesAdded keeps coming.
    connect(report_, &PagedReport::pagesAdded, this, [this, report = report_] {
        if (const auto error = report->failure(); error && !report->property("warned").toBool()) {
            report->setProperty("warned", true);
            warnCannotRead(databasePath_, *error);
        }
    });
    // Cleared so that the new report's record count is shown once it is known.
    countShown_ = false;
    pageView_->setReport(report_);
    pageBox_->setValue(1);
    showPageCount();
}

void ReportWindow::showPageCount() {
    if (!report_)
        return;
    const qint64 estimate = report_->estimatedPages();
    // The maximum stays between 1 and INT_MAX, so an estimate of 0 still allows page 1.
    pageBox_->setMaximum(int(qBound<qint64>(1, estimate, qint64(INT_MAX))));
    // The total is exact once the report is complete, "約" plus the estimate while cutting goes on
    // (for example "約120"), and "…" before any estimate.
    const QString total = report_->complete() ? withSeparators(estimate)
                          : estimate > 0      ? QStringLiteral("約") + withSeparators(estimate)
                                              : QStringLiteral("…");
    pageCount_->setText(withSeparators(pageView_->page() + 1) + QStringLiteral(" / ") + total);
    // The number of records, once it is known.
    const qint64 count = report_->entryCount();
    if (count >= 0 && !countShown_) {
        statusBar()->showMessage(QStringLiteral("%1件").arg(count));
        countShown_ = true;
    }
}

void ReportWindow::rebuildOrWarn() {
    try {
        rebuild();
    } catch (const store::StoreError& error) {
        warnCannotRead(databasePath_, error);
    }
}

void ReportWindow::printReport() {
    QPrintDialog dialog(printer_.get(), this);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    // Closing the print dialog prints nothing and opens no progress dialog.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString what = QStringLiteral("印刷中…");
    const auto progress = progressDialog(this, what);
    const OutputOutcome outcome =
        paintAllPages(*report_, *printer_, [&](qint64 done, qint64 total) {
            // The total shown is exact only once the preview has finished cutting the report.
            const bool going = showPagesDone(*progress, what, done, total, report_->complete());
            if (!going)
                printer_->abort();
            return going;
        });
    // Only a cancel is told here; a failed print shows no message.
    if (outcome == OutputOutcome::Cancelled)
        statusBar()->showMessage(QStringLiteral("印刷を中止しました。"));
}

void ReportWindow::saveAsPdf() {
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("PDFとして保存"),
                                     QDir::home().filePath(QStringLiteral("スケジュール一覧.pdf")),
                                     QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    // The extension is checked without regard to case: "a.PDF" stays as it is, and "a" becomes
    // "a.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    const QString what = QStringLiteral("PDFに書き出し中…");
    const auto progress = progressDialog(this, what);
    qint64 pages = 0;
    const OutputOutcome outcome = saveReportPdf(
        *report_, path,
        [&](qint64 done, qint64 total) {
            return showPagesDone(*progress, what, done, total, report_->complete());
        },
        &pages);
    // The dialog is closed by hand because auto-close is off, and it has to go before the result
    // box appears.
    progress->close();
    switch (outcome) {
    case OutputOutcome::Done:
        inform(
            QStringLiteral("%1ページのPDFファイルを保存しました。\n『").arg(withSeparators(pages)) +
            path + QStringLiteral("』"));
        break;
    case OutputOutcome::Cancelled:
        statusBar()->showMessage(QStringLiteral("PDFの保存を中止しました。"));
        break;
    case OutputOutcome::Failed:
        // The log names only the path that could not be written.
        qCWarning(failureLog) << "report: PDF file not saved:" << path;
        warn(QStringLiteral("PDFファイルを保存出来ませんでした。") + QStringLiteral("\n『") + path +
             QStringLiteral("』"));
        break;
    }
}

} // namespace report
