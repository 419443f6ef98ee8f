// The report window's word search: the search box, the list of what it found and the
// search itself, which runs on a thread of its own.
#include "BackgroundWork.h"
#include "PageView.h"
#include "ReportMessages.h"
#include "ReportWindow.h"
#include "ScheduleReport.h"
#include "SearchResults.h"
#include "WordSearch.h"
#include "store/StoreError.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace report {

void ReportWindow::buildSearch() {
    // The break puts the search bar on its own row below the page toolbar.
    addToolBarBreak();
    QToolBar* bar = addToolBar(QStringLiteral("検索"));
    bar->setObjectName(QStringLiteral("searchBar"));
    bar->setMovable(false);
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("searchBox"));
    searchBox_->setPlaceholderText(
        QStringLiteral("タイトル・検索キー・本文に含まれる言葉（空白で区切って複数）"));
    searchBox_->setClearButtonEnabled(true);
    searchBox_->setMinimumWidth(360);
    auto* search = new QPushButton(QStringLiteral("検索"), this);
    search->setObjectName(QStringLiteral("searchButton"));
    bar->addWidget(new QLabel(QStringLiteral("検索："), this));
    bar->addWidget(searchBox_);
    bar->addWidget(search);
    // Return and the button do the same thing.
    connect(searchBox_, &QLineEdit::returnPressed, this, &ReportWindow::rebuildOrWarn);
    connect(search, &QPushButton::clicked, this, &ReportWindow::rebuildOrWarn);

    results_ = new SearchResultsModel(this);
    resultsList_ = new QTableView(this);
    resultsList_->setObjectName(QStringLiteral("resultsList"));
    resultsList_->setModel(results_);
    resultsList_->setItemDelegate(new HighlightDelegate(resultsList_));
    resultsList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultsList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsList_->verticalHeader()->hide();
    resultsList_->horizontalHeader()->setStretchLastSection(true);
    // The list stays hidden until the first search finishes; showResultsList() shows it.
    resultsList_->hide();
    // Selecting rows in the list narrows the preview to those records.
    connect(resultsList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReportWindow::showChosenResults);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(resultsList_);
    // scroller_ must already exist, since it is moved into the splitter here.
    splitter->addWidget(scroller_);
    // When the window is resized, width is shared between the list and the page in a 2 : 3 ratio.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    setCentralWidget(splitter);

    // work_ exists only after this call, and exportShown() and startSearch() rely on it.
    work_ = new BackgroundWork(statusBar());
}

void ReportWindow::startSearch(const std::optional<DayRange>& days) {
    const QString typed = searchBox_->text().trimmed();
    const QList<QByteArray> words = searchWords(typed);
    struct Outcome {
        std::optional<QVector<ScheduleEntry>> found;
        std::optional<store::StoreError> error;
    };
    auto outcome = std::make_shared<Outcome>();
    work_->start(
        QStringLiteral("検索中…"),
        [path = databasePath_, password = password_, words, days, outcome](WorkProgress& progress) {
            try {
                outcome->found = searchEntries(path, password, words, days, &progress);
            } catch (const store::StoreError& error) {
                outcome->error = error;
            }
        },
        [this, typed, words, days, outcome] {
            // An error is checked first; when there is neither an error nor a result, the search
            // was cancelled.
            if (outcome->error) {
                warnCannotRead(databasePath_, *outcome->error);
                return;
            }
            if (!outcome->found) {
                statusBar()->showMessage(QStringLiteral("検索を中止しました。"));
                return;
            }
            // From here on, the report, the list and any export cover the found records, headed by
            // the range and the typed words.
            chosen_ = ReportSource{
                databasePath_, password_, days,
                std::make_shared<const QVector<ScheduleEntry>>(std::move(*outcome->found)),
                rangeText(days) + QStringLiteral("　検索：") + typed};
            // The words go to the list as well, so the delegate can highlight them in context.
            results_->setResults(*chosen_.entries, words);
            showResultsList();
            showReport(chosen_);
        });
}

void ReportWindow::showResultsList() {
    // The list takes two fifths of the width beside the page.
    if (resultsList_->isHidden()) {
        resultsList_->show();
        auto* splitter = static_cast<QSplitter*>(resultsList_->parentWidget());
        const int width = splitter->width();
        // This runs only when the list is first shown, so sizes the user sets later are kept. For
        // a splitter 1000 wide this gives 400 and 600.
        splitter->setSizes({width * 2 / 5, width - width * 2 / 5});
    }
    resultsList_->resizeColumnsToContents();
    // A long title leaves the words in context room to be seen: at most a quarter of the
    // list, the rest in its tooltip.
    const int titleRoom = resultsList_->width() / 4;
    // For a list 400 wide, the title column is capped at 100.
    if (resultsList_->columnWidth(SearchResultsModel::TitleColumn) > titleRoom)
        resultsList_->setColumnWidth(SearchResultsModel::TitleColumn, titleRoom);
}

void ReportWindow::showChosenResults() {
    // The rows chosen in the list, or every record found when none is.
    QVector<ScheduleEntry> chosen;
    const QModelIndexList rows = resultsList_->selectionModel()->selectedRows();
    for (const QModelIndex& row : rows)
        chosen.append(results_->entries().value(row.row()));
    if (chosen.isEmpty()) {
        showReport(chosen_);
        return;
    }
    // The copy keeps the path, range and heading and replaces only the records, so chosen_ still
    // holds everything found and clearing the selection shows all of it again.
    ReportSource picked = chosen_;
    picked.entries = std::make_shared<const QVector<ScheduleEntry>>(std::move(chosen));
    showReport(picked);
}

} // namespace report
