// The report window's search and exports, driven as a user would: words typed into the search
// box, the list of what was found with the words marked, a row chosen to see its record in the
// preview, a search stopped with 中止, and exports through the save dialog (with its note that
// the file is not encrypted) read back from the files they wrote.
#include "AppDirFixture.h"
#include "BackgroundWork.h"
#include "ExportDialog.h"
#include "FailureLogCapture.h"
#include "MessageBoxScript.h"
#include "ReportWindow.h"
#include "SearchResults.h"
#include "StoreFixtures.h"
#include "Typing.h"
#include "WindowHelpers.h"
#include "store/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

const QString password = QStringLiteral("窓の鍵");

// Chooses 書き出し → CSV形式..., lets `fillIn` fill in the save dialog, and returns the message
// the export ends with (empty when none came).
QString exportCsv(report::ReportWindow& window, const std::function<void(QFileDialog*)>& fillIn) {
    // Both handlers are registered before the action is triggered, since the save dialog and the
    // closing box open while that trigger call is still running.
    whenModalOpens<QFileDialog>(fillIn);
    QString shownMessage;
    whenModalOpens<QMessageBox>([&](QMessageBox* box) {
        shownMessage = box->text();
        box->accept();
    });
    // The first action of the export menu is taken to be the CSV command; the data-driven export
    // test instead looks up its action by its text.
    window.findChild<QToolButton*>(QStringLiteral("exportButton"))->menu()->actions()[0]->trigger();
    // The wait's result is ignored on purpose: if no box comes within qWaitFor's default timeout,
    // the helper returns the empty string and the caller's own check fails.
    static_cast<void>(QTest::qWaitFor([&] { return !shownMessage.isEmpty(); }));
    return shownMessage;
}

// The box is cleared first so the words replace any earlier search rather than append to it;
// Return starts the search, and the busy poll means callers always see finished results.
void search(report::ReportWindow& window, const QString& words) {
    window.searchBox()->clear();
    fixtures::typeText(window.searchBox(), words);
    QTest::keyClick(window.searchBox(), Qt::Key_Return);
    QTRY_VERIFY(!window.work()->busy());
}

// The text of every page the report window shows, once all are cut.
QString reportText(const report::ReportWindow& window) {
    // Pages are cut on demand; each pass asks for one page more than is known, waiting up to 1000
    // ms, until the report says it is complete, so every page index read below exists.
    report::PagedReport* paged = window.report();
    while (!paged->complete())
        paged->waitForPages(paged->pagesKnown() + 1, 1000);
    QStringList pages;
    for (qint64 page = 0; page < paged->pagesKnown(); ++page)
        pages.append(paged->pageText(page));
    return pages.join(QLatin1Char('\n'));
}

// Titles are read from the results model in row order, straight from the title column, so the
// check covers the model rather than what a narrow cell might elide.
QStringList listedTitles(const report::ReportWindow& window) {
    QStringList titles;
    const QAbstractItemModel* model = window.resultsList()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        titles.append(model->index(row, report::SearchResultsModel::TitleColumn).data().toString());
    return titles;
}

} // namespace

// Most tests open the one book built in initTestCase; tests that need other contents build their
// own file, so the shared book's search results stay fixed.
class TestReportWindowSearch : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void initTestCase() {
        path_ = dir_.filePath(QStringLiteral("KDATA.mdb"));
        fixtures::createDatabase(path_, password);
        // 駅前 and 保険 occur together only in 歯医者 and いつか, while 保険 alone is in the first three
        // records and 買い物 matches neither word. The first text has a CRLF break, the second mixes
        // full-width Latin with half-width kana, and いつか has no date.
        fixtures::insertRecords(
            path_, password,
            {{QDate(2026, 3, 1), "歯医者", "通院", "",
              "午後三時、駅前の歯医者。\r\n保険証を忘れない"},
             {QDate(2026, 3, 2), "車検", "ＴＯＹＯＴＡ", "整備", "ﾃﾞｨｰﾗｰで見積もり、保険も"},
             {QDate(2026, 3, 3), "買い物", "", "", "牛乳、パン"},
             {{}, "いつか", "", "", "駅前の本屋で保険の本"}});
    }

    void testTwoWordsAreFoundListedAndMarked() {
        report::ReportWindow window(path_, password);
        window.show();
        QVERIFY(window.resultsList()->isHidden());

        // The words are split by an ideographic space and a record must hold both, so 車検 (保険 only)
        // is left out.
        search(window, QStringLiteral("駅前　保険"));
        QVERIFY(window.resultsList()->isVisible());
        QCOMPARE(listedTitles(window), QStringList({"歯医者", "いつか"}));
        const QModelIndex context =
            window.resultsList()->model()->index(0, report::SearchResultsModel::ContextColumn);
        // The stored CRLF between the two sentences is shown as a single space in the context
        // column.
        QCOMPARE(context.data().toString(),
                 QStringLiteral("午後三時、駅前の歯医者。 保険証を忘れない"));
        const QString html = context.data(report::SearchResultsModel::highlightRole).toString();
        QVERIFY(html.contains(QStringLiteral(">駅前</span>")));
        // The following 証 sits outside the span, so only the searched word is marked and not the
        // whole 保険証.
        QVERIFY(html.contains(QStringLiteral(">保険</span>証")));

        // The preview shows the records found, and only those.
        const QString report = reportText(window);
        // The report heading repeats the words exactly as typed, ideographic space included.
        QVERIFY(report.contains(QStringLiteral("検索：駅前　保険")));
        QVERIFY(report.contains(QStringLiteral("いつか")));
        QVERIFY(!report.contains(QStringLiteral("車検")));
        QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("2件")));

        // Full-width words find half-width text; an empty box shows every record again.
        search(window, QStringLiteral("toyota ディーラー"));
        QCOMPARE(listedTitles(window), QStringList({"車検"}));
        search(window, QString());
        QVERIFY(window.resultsList()->isHidden());
        QVERIFY(reportText(window).contains(QStringLiteral("買い物")));
    }

    void testChoosingARowShowsThatRecord() {
        report::ReportWindow window(path_, password);
        window.show();
        search(window, QStringLiteral("保険"));
        QCOMPARE(listedTitles(window), QStringList({"歯医者", "車検", "いつか"}));
        QTableView* list = window.resultsList();
        // Row 1 is 車検 in the list above; clicking the centre of one of its cells selects that row.
        const QRect row = list->visualRect(list->model()->index(1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QString report = reportText(window);
        QVERIFY(report.contains(QStringLiteral("車検")));
        QVERIFY(!report.contains(QStringLiteral("歯医者")));
        // Without a chosen row the preview shows everything found again.
        list->clearSelection();
        report = reportText(window);
        QVERIFY(report.contains(QStringLiteral("歯医者")) &&
                report.contains(QStringLiteral("車検")));
    }

    // A long title and a word deep in the text: the context column of a narrow list still shows
    // the word, marked, where the user can see it.
    void testWordInContextIsInView() {
        // A book of its own keeps this long record out of the shared book's searches.
        const QString path = dir_.filePath(QStringLiteral("context.mdb"));
        fixtures::createDatabase(path, password);
        fixtures::insertRecords(
            path, password,
            {{QDate(2026, 4, 1), QStringLiteral("取引先との打ち合わせと見積もりの確認と議事録"), "",
              "",
              QStringLiteral("午前は資料の準備をして、昼から先方へ移動、会議室で").repeated(2) +
                  QStringLiteral("見積書を渡す。")}});
        report::ReportWindow window(path, password);
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        search(window, QStringLiteral("見積書"));
        QTableView* list = window.resultsList();
        const QModelIndex context =
            list->model()->index(0, report::SearchResultsModel::ContextColumn);
        QVERIFY(context.data().toString().contains(QStringLiteral("見積書")));
        // The grab waits for a laid-out viewport, and the cell is clipped to the viewport so only
        // the visible part is scanned.
        QTRY_VERIFY(list->viewport()->width() > 0);
        const QRect cell = list->visualRect(context).intersected(list->viewport()->rect());
        QVERIFY(cell.width() > 40);
        // The grabbed image is in device pixels, so logical coordinates are multiplied by its
        // devicePixelRatio before reading a pixel.
        const QImage shown = list->viewport()->grab().toImage();
        int marked = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                marked +=
                    shown.pixelColor(x * shown.devicePixelRatio(), y * shown.devicePixelRatio()) ==
                    QColor(0xff, 0xe0, 0x66);
        QVERIFY2(
            marked > 20,
            qPrintable(
                QStringLiteral("%1 marked pixels in %2 px wide").arg(marked).arg(cell.width())));
    }

    void testSearchCanBeStopped() {
        const QString path = dir_.filePath(QStringLiteral("stopped.mdb"));
        fixtures::createDatabase(path, password);
        // Enough records that the click comes while the search still reads them.
        store::Database::open(path, password)
            ->exec(QStringLiteral(
                "INSERT INTO スケジュール帳 (日付, タイトル, 検索キー１, 検索キー２, スケジュール) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
                "SELECT '2026-01-01', '予定', '', '', '本文の行がここに続く' FROM n"));

        report::ReportWindow window(path, password);
        window.show();
        fixtures::typeText(window.searchBox(), QStringLiteral("本文"));
        QTest::keyClick(window.searchBox(), Qt::Key_Return);
        // Busy is checked right after Return, with no wait at all, which relies on the search
        // still reading that many rows.
        QVERIFY(window.work()->busy());
        QVERIFY(window.work()->cancelButton()->isVisible());
        QTest::mouseClick(window.work()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.work()->busy());
        QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("検索を中止しました。"));
        QVERIFY(window.resultsList()->isHidden());
        QVERIFY(!window.work()->cancelButton()->isVisible());
    }

    // An encoding of -1 leaves the dialog's encoding combo untouched; otherwise it is the index to
    // choose. The expected bytes are looked for anywhere in the written file, and %1 in the
    // message stands for the chosen path.
    void testExportThroughTheSaveDialog_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("CSV") << "CSV形式..."
                             << "一覧.csv" << 0 << QByteArray("\xEF\xBB\xBFID,")
                             << "2件の予定を書き出しました。";
        QTest::newRow("CSV in CP932")
            << "CSV形式..."
            << "一覧.csv" << 1
            << QByteArray(QStringEncoder("windows-31j").encode(QStringLiteral("ID,日付,タイトル")))
            << "2件の予定を書き出しました。";
        // Searching 駅前 finds 歯医者 and いつか; いつか has no date, so one event is written and the message
        // names the file.
        QTest::newRow("iCalendar, the undated record left out")
            << "iCalendar形式..."
            << "予定.ics" << -1 << QByteArray("SUMMARY:歯医者")
            << "1件の予定を書き出しました。\n『%1』\n"
               "日付のない予定1件は、iCalendarには書き出せないため除きました。";
        QTest::newRow("text") << "テキスト形式..."
                              << "予定.txt" << -1 << QStringLiteral("タイトル：いつか").toUtf8()
                              << "2件の予定を書き出しました。";
    }
    void testExportThroughTheSaveDialog() {
        QFETCH(QString, command);
        QFETCH(QString, fileName);
        QFETCH(int, encoding);
        QFETCH(QByteArray, expected);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        report::ReportWindow window(path_, password);
        window.show();
        // Every row exports the same two records found by 駅前.
        search(window, QStringLiteral("駅前"));

        // The note is checked inside the handler, while the dialog still exists.
        bool noteShown = false;
        whenModalOpens<QFileDialog>([&](QFileDialog* dialog) {
            auto* note = dialog->findChild<QLabel*>(QStringLiteral("unencryptedNote"));
            noteShown = note && note->isVisible() && note->text() == report::unencryptedNote();
            if (encoding >= 0)
                dialog->findChild<QComboBox*>(QStringLiteral("encoding"))
                    ->setCurrentIndex(encoding);
            chooseFile(dialog, path);
        });
        QString shownMessage;
        whenModalOpens<QMessageBox>([&](QMessageBox* box) {
            shownMessage = box->text();
            box->accept();
        });
        auto* exportButton = window.findChild<QToolButton*>(QStringLiteral("exportButton"));
        QAction* action = nullptr;
        // When several actions share the text, the last one wins; if none matches, action stays
        // null and the next check fails.
        for (QAction* a : exportButton->menu()->actions())
            if (a->text() == command)
                action = a;
        QVERIFY(action);
        action->trigger();
        QTRY_VERIFY(!shownMessage.isEmpty());
        QVERIFY(noteShown);
        // Only the start is compared, so any text after the expected message does not matter.
        QVERIFY2(shownMessage.startsWith(message.contains("%1") ? message.arg(path) : message),
                 qPrintable(shownMessage));
        QVERIFY(fileBytes(path).contains(expected));
    }

    void testFailedExportSaysSoAndLeavesNoFile() {
        report::ReportWindow window(path_, password);
        window.show();
        QTemporaryDir folder;
        // The folder なし is never created, so writing to it must fail.
        const QString path = folder.filePath(QStringLiteral("なし/一覧.csv"));
        const QString shownMessage =
            exportCsv(window, [&](QFileDialog* dialog) { chooseFile(dialog, path); });
        QVERIFY2(shownMessage.startsWith(QStringLiteral("ファイルを書き出せませんでした。\n『") +
                                         path + QStringLiteral("』\n")),
                 qPrintable(shownMessage));
        QVERIFY2(
            shownMessage.endsWith(QStringLiteral("書きかけのファイルは残していません。同じ名前の"
                                                 "ファイルがあった場合は、元のまま残っています。")),
            qPrintable(shownMessage));
        // Neither a partial file nor the missing subfolder may be left behind.
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    // A search that cannot read the book (it was removed while the window showed it) says why
    // in the report program's own box, and leaves the reason in the failure log without the
    // password or the words searched for.
    void testSearchThatCannotReadTheBookSaysWhy() {
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("KDATA.mdb"));
        // A copy is removed so the shared book stays intact for the other tests.
        QVERIFY(QFile::copy(path_, book));
        report::ReportWindow window(book, password);
        window.show();
        // The report shown first has read what it needs before the book goes.
        QTRY_VERIFY(window.report()->complete());
        QVERIFY(QFile::remove(book));
        // The log capture and the message script are set up after the removal and before the
        // search, so they catch only what the search produces.
        FailureLogCapture log;
        MessageBoxScript boxes;
        boxes.expect(
            QStringLiteral("『%1』が\n見つからないため、\nスケジュール帳を読み込めません。")
                .arg(book),
            QMessageBox::Warning, QStringLiteral("ミルテ手帳 印刷"));
        search(window, QStringLiteral("駅前 保険"));
        QVERIFY(boxes.verifyAllShown());
        QCOMPARE(log.messages().size(), 1);
        // Each secret is checked on its own against the single logged message.
        for (const QString& secret : {password, QStringLiteral("駅前"), QStringLiteral("保険")})
            QVERIFY2(!log.messages()[0].contains(secret), qPrintable(log.messages()[0]));
    }

    // The CSV save dialog guards texts that a spreadsheet would run as formulas unless the
    // user unticks the choice; the closing message says how many records were guarded.
    void testCsvFormulaChoice_data() {
        QTest::addColumn<bool>("guard");
        QTest::addColumn<QByteArray>("row");
        // The title =1+2 and the key -メモ each gain a leading apostrophe; the empty key and 本文 are
        // written unchanged. ID 1 comes from the fresh book.
        QTest::newRow("guarded, as offered")
            << true << QByteArray("1,2026/05/09,'=1+2,'-メモ,,本文");
        QTest::newRow("exactly as stored") << false << QByteArray("1,2026/05/09,=1+2,-メモ,,本文");
    }
    void testCsvFormulaChoice() {
        QFETCH(bool, guard);
        QFETCH(QByteArray, row);
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("KDATA.mdb"));
        // This book and the window use no password; the empty {} and QString() must agree.
        fixtures::createDatabase(book);
        fixtures::insertRecords(book, {}, {{QDate(2026, 5, 9), "=1+2", "-メモ", "", "本文"}});
        report::ReportWindow window(book, QString());
        window.show();

        const QString path = folder.filePath(QStringLiteral("一覧.csv"));
        bool offeredTicked = false;
        const QString shownMessage = exportCsv(window, [&](QFileDialog* dialog) {
            auto* choice = dialog->findChild<QCheckBox*>(QStringLiteral("guardFormulas"));
            offeredTicked = choice && choice->isVisible() && choice->isChecked() &&
                            choice->text() == report::formulaGuardCaption();
            // The click lands 5 px from the left edge at mid-height, where the tick box is, so it
            // unticks the choice; when guarding, the ticked default is kept.
            if (choice && !guard)
                QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(5, choice->height() / 2));
            chooseFile(dialog, path);
        });
        QVERIFY(!shownMessage.isEmpty());
        QVERIFY(offeredTicked);
        // The closing message mentions guarded records only when guarding was on.
        QCOMPARE(shownMessage.contains(
                     QStringLiteral("予定1件は、表計算ソフトが式として実行しないよう")),
                 guard);
        // CRLF on both sides makes the whole line match, not just a prefix of a longer row.
        QVERIFY2(fileBytes(path).contains("\r\n" + row + "\r\n"), fileBytes(path).constData());
    }
};

QTEST_MAIN(TestReportWindowSearch)
#include "test_report_window_search.moc"
