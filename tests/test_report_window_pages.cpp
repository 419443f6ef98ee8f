// The report window's pages, driven as a user would: over a book of 100,000 records the
// window and its first page are there while most records are not laid out yet, the page
// count reads "約" until it is known, a page number typed shows that page; the whole report
// saved as a PDF through the save dialog, with the message that says where and how many
// pages, and a PDF stopped with 中止, which leaves no file; a far page shown at once,
// estimated, and PDF pages written while the book is still being cut; F1 opens the report
// window's own help topic.
#include "AppDirFixture.h"
#include "PageView.h"
#include "PagedReport.h"
#include "ReportOutput.h"
#include "ReportWindow.h"
#include "StoreFixtures.h"
#include "WindowHelpers.h"
#include "ui/HelpKey.h"
#include "ui/HelpViewer.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>
#include <functional>

namespace {

const QString password = QStringLiteral("頁の鍵");

QAction* toolBarAction(const QWidget& window, const QString& text) {
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}

// The number of pages of a PDF file, by poppler's pdfinfo; -1 when the tool is missing.
int pdfPages(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (tool.isEmpty())
        return -1;
    QProcess p;
    p.start(tool, {path});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? 0 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
}

// Records over a few years, several a day, texts of one to a dozen lines.
QVector<fixtures::Record> manyRecords(int count) {
    QVector<fixtures::Record> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList lines;
        for (int line = 0; line <= i % 12; ++line)
            lines.append(QStringLiteral("予定%1の本文%2行目").arg(i).arg(line));
        records.append({QDate(2000, 1, 1).addDays(i / 4),
                        QStringLiteral("件名%1").arg(i),
                        QStringLiteral("鍵%1").arg(i % 30),
                        {},
                        lines.join("\r\n")});
    }
    return records;
}

} // namespace

class TestReportWindowPages : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString largeBook_;
    QString smallBook_;

private slots:
    void initTestCase() {
        largeBook_ = dir_.filePath(QStringLiteral("large.mdb"));
        fixtures::createDatabase(largeBook_, password);
        fixtures::insertRecords(largeBook_, password, manyRecords(100000));
        smallBook_ = dir_.filePath(QStringLiteral("small.mdb"));
        fixtures::createDatabase(smallBook_, password);
        fixtures::insertRecords(smallBook_, password, manyRecords(120));
    }

    void testFirstPageShowsBeforeTheBookIsRead() {
        report::ReportWindow window(largeBook_, password);
        window.show();
        QTRY_VERIFY(window.pageView()->pageReady());
        report::PagedReport* paged = window.report();
        // Most records are still to be laid out when the first page is there.
        QVERIFY(!paged->complete());
        QCOMPARE(paged->entryCount(), 100000);
        QVERIFY2(
            paged->pagesKnown() * 4 < paged->estimatedPages(),
            qPrintable(
                QStringLiteral("%1 of %2").arg(paged->pagesKnown()).arg(paged->estimatedPages())));
        QTRY_VERIFY(window.pageCount()->text().startsWith(QStringLiteral("1 / 約")));
        QVERIFY(window.statusBar()->currentMessage().contains(QStringLiteral("100000件")));
        const QImage first = window.pageView()->grab().toImage();

        // A page number typed into the box shows that page, once it is cut.
        window.pageBox()->clear();
        QTest::keyClicks(window.pageBox(), QStringLiteral("3"));
        QTest::keyClick(window.pageBox(), Qt::Key_Return);
        QCOMPARE(window.pageView()->page(), 2);
        QTRY_VERIFY(window.pageView()->pageReady());
        QVERIFY(window.pageCount()->text().startsWith(QStringLiteral("3 / 約")));
        QVERIFY(paged->pageText(2).contains(QStringLiteral("件名")));
        QVERIFY(window.pageView()->grab().toImage() != first);
        toolBarAction(window, QStringLiteral("前へ"))->trigger();
        QCOMPARE(window.pageView()->page(), 1);
    }

    // A page far beyond those cut shows at once, estimated: the last page holds the book's
    // last record, a middle page records from about the middle, and paging on from there
    // goes on with the records that follow.
    void testFarPagesShowAtOnceEstimated() {
        report::ReportWindow window(largeBook_, password);
        window.show();
        QTRY_VERIFY(window.pageView()->pageReady());
        report::PagedReport* paged = window.report();
        // Far pages are estimated once every record's ID is read, a moment after page 1.
        QTRY_VERIFY(paged->canShow(paged->estimatedPages() - 1));
        const qint64 pages = paged->estimatedPages();
        const auto recordNumbers = [&](qint64 page) {
            QList<int> numbers;
            static const QRegularExpression title(QStringLiteral("件名(\\d+)"));
            for (auto found = title.globalMatch(paged->pageText(page)); found.hasNext();)
                numbers.append(found.next().captured(1).toInt());
            return numbers;
        };

        window.pageBox()->setMaximum(int(pages));
        window.pageBox()->setValue(int(pages));
        QVERIFY(window.pageView()->pageReady());
        QVERIFY(paged->isEstimated(pages - 1));
        QVERIFY(!paged->complete());
        QVERIFY(recordNumbers(pages - 1).contains(99999));
        toolBarAction(window, QStringLiteral("前へ"))->trigger();
        QVERIFY(window.pageView()->pageReady());
        const QList<int> beforeLast = recordNumbers(pages - 2);
        QVERIFY(!beforeLast.isEmpty() && beforeLast.last() < 99999 && beforeLast.last() > 99900);

        window.pageBox()->setValue(int(pages / 2));
        QVERIFY(window.pageView()->pageReady());
        const QList<int> middle = recordNumbers(pages / 2 - 1);
        QVERIFY2(!middle.isEmpty() && middle.first() > 30000 && middle.first() < 70000,
                 qPrintable(QString::number(middle.value(0))));
        toolBarAction(window, QStringLiteral("次へ"))->trigger();
        const QList<int> next = recordNumbers(pages / 2);
        QVERIFY(!next.isEmpty());
        QVERIFY(next.first() == middle.last() || next.first() == middle.last() + 1);
    }

    // The PDF's pages go out one by one from the start while the book is still being cut,
    // the progress counting them against the estimate; stopped, it leaves no file.
    void testPdfPagesGoOutBeforeTheBookIsCut() {
        report::ReportWindow window(largeBook_, password);
        window.show();
        QTRY_VERIFY(window.pageView()->pageReady());
        report::PagedReport* paged = window.report();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("一覧.pdf"));
        qint64 lastDone = 0;
        bool cutWhole = false;
        const auto outcome = report::saveReportPdf(*paged, path, [&](qint64 done, qint64 total) {
            lastDone = done;
            cutWhole = cutWhole || paged->complete();
            return total > 1000 && done < 40;
        });
        QCOMPARE(outcome, report::OutputOutcome::Cancelled);
        QCOMPARE(lastDone, 40);
        QVERIFY(!cutWhole);
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void testPdfOfEveryPageThroughTheSaveDialog() {
        report::ReportWindow window(smallBook_, password);
        window.show();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("一覧.pdf"));
        whenModalOpens<QFileDialog>([&](QFileDialog* dialog) { chooseFile(dialog, path); });
        QString shownMessage;
        whenModalOpens<QMessageBox>([&](QMessageBox* box) {
            shownMessage = box->text();
            box->accept();
        });
        toolBarAction(window, QStringLiteral("PDFとして保存..."))->trigger();
        QTRY_VERIFY(!shownMessage.isEmpty());
        const qint64 pages = window.report()->pagesKnown();
        QVERIFY(window.report()->complete() && pages > 10);
        QCOMPARE(
            shownMessage,
            QStringLiteral("%1ページのPDFファイルを保存しました。\n『%2』").arg(pages).arg(path));
        QCOMPARE(window.pageCount()->text(), QStringLiteral("1 / %1").arg(pages));
        const int filePages = pdfPages(path);
        if (filePages < 0)
            QSKIP("pdfinfo is missing (scripts/install-deps installs poppler-utils)");
        QCOMPARE(filePages, int(pages));
    }

    void testStoppedPdfLeavesNoFile() {
        report::ReportWindow window(largeBook_, password);
        window.show();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("一覧.pdf"));
        whenModalOpens<QFileDialog>([&](QFileDialog* dialog) { chooseFile(dialog, path); });
        whenModalOpens<QProgressDialog>([&](QProgressDialog* progress) {
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        toolBarAction(window, QStringLiteral("PDFとして保存..."))->trigger();
        QTRY_COMPARE(window.statusBar()->currentMessage(),
                     QStringLiteral("PDFの保存を中止しました。"));
        QVERIFY(QDir(folder.path()).isEmpty());
        QVERIFY(!window.report()->complete());
    }

    void testF1OpensTheReportWindowsTopic() {
        const QString helpFile = dir_.filePath(QStringLiteral("MIRTE.HLP"));
        QVERIFY(QFile::copy(QFINDTESTDATA("../help/MIRTE.html"), helpFile));
        ui::HelpKey::install([helpFile] { return helpFile; });
        report::ReportWindow window(smallBook_, password);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.pageView()->setFocus();
        QTest::keyClick(window.pageView(), Qt::Key_F1);
        ui::HelpViewer* viewer = ui::HelpViewer::current();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->browser()->source().fragment(), QStringLiteral("topic30"));
        QVERIFY(viewer->browser()->toPlainText().contains(QStringLiteral("印刷プレビュー 画面")));
        viewer->close();
    }
};

QTEST_MAIN(TestReportWindowPages)
#include "test_report_window_pages.moc"
