// The schedule report of the report program: the records it reads (which, in what order),
// the readable pages it cuts from them, those pages as a PDF file read back (whole, stopped,
// and page by page in any order), and the password handover it takes from its environment.
#include "AppDirFixture.h"
#include "PagedReport.h"
#include "PasswordHandover.h"
#include "PdfTextLayer.h"
#include "ReportOutput.h"
#include "ScheduleEntries.h"
#include "ScheduleReport.h"
#include "StoreFixtures.h"
#include "TextExport.h"
#include "common/ReportHandover.h"
#include "store/BookKey.h"
#include "store/StoreError.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<report::DayRange>)

namespace {

const QString password = QStringLiteral("暗号 pw");

// The text of a PDF file, by poppler's pdftotext, as a reader who copies it gets it; a null
// string when the tool is missing.
QString pdfText(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report over `entries`, every page cut.
std::unique_ptr<report::PagedReport> pagedReport(const QVector<report::ScheduleEntry>& entries) {
    auto paged = std::make_unique<report::PagedReport>(
        report::ReportSource{{},
                             {},
                             {},
                             std::make_shared<const QVector<report::ScheduleEntry>>(entries),
                             report::rangeText(std::nullopt)});
    while (!paged->complete())
        paged->waitForPages(paged->pagesKnown() + 1, 1000);
    return paged;
}

// The text of every page, page after page.
QString wholeText(report::PagedReport& paged) {
    QStringList pages;
    for (qint64 page = 0; page < paged.pagesKnown(); ++page)
        pages.append(paged.pageText(page));
    return pages.join(QLatin1Char('\n'));
}

// A text as pdftotext gives it back: the full-width blank draws nothing, and the tool puts a
// blank where it sees the gap.
QString asExtracted(QString text) {
    return text.replace(QChar(0x3000), QLatin1Char(' '));
}

int countOf(const QByteArray& haystack, const QRegularExpression& pattern) {
    int count = 0;
    for (auto it = pattern.globalMatch(QString::fromLatin1(haystack)); it.hasNext(); it.next())
        ++count;
    return count;
}

QStringList titlesOf(const QVector<report::ScheduleEntry>& entries) {
    QStringList titles;
    for (const report::ScheduleEntry& e : entries)
        titles.append(e.title);
    return titles;
}

} // namespace

class TestReportDocument : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void initTestCase() {
        path_ = dir_.filePath(QStringLiteral("KDATA.mdb"));
        fixtures::createDatabase(path_, password);
        // Written out of date order; two on one day; one without a date.
        fixtures::insertRecords(
            path_, password,
            {{QDate(2026, 3, 5), "週報", "社内", "", "金曜までに提出"},
             {{}, "いつか", "", "", "日付の決まらない予定"},
             {QDate(2026, 3, 1), "会議", "営業", "東京", "一行目\r\n二行目　全角の空白"},
             {QDate(2026, 2, 28), "月末", "", "", ""},
             {QDate(2026, 3, 1), "出張", "<b>&amp;", "大阪", "新幹線 7:00"}});
    }

    void testEntriesInDateOrder_data() {
        QTest::addColumn<std::optional<report::DayRange>>("days");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("all, undated last") << std::optional<report::DayRange>()
                                           << QStringList{"月末", "会議", "出張", "週報", "いつか"};
        QTest::newRow("a range, both ends included")
            << std::optional(report::DayRange{QDate(2026, 3, 1), QDate(2026, 3, 5)})
            << QStringList{"会議", "出張", "週報"};
        QTest::newRow("one day") << std::optional(
                                        report::DayRange{QDate(2026, 2, 28), QDate(2026, 2, 28)})
                                 << QStringList{"月末"};
        QTest::newRow("a range without records")
            << std::optional(report::DayRange{QDate(2027, 1, 1), QDate(2027, 1, 31)})
            << QStringList{};
    }
    void testEntriesInDateOrder() {
        QFETCH(std::optional<report::DayRange>, days);
        QFETCH(QStringList, titles);
        QCOMPARE(titlesOf(report::readEntries(path_, password, days)), titles);
    }

    void testEntriesNeedTheRightPassword_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("given");
        QTest::newRow("wrong password") << "KDATA.mdb"
                                        << "違う";
        QTest::newRow("no password") << "KDATA.mdb"
                                     << "";
        QTest::newRow("missing file") << "NONE.mdb" << password;
    }
    void testEntriesNeedTheRightPassword() {
        QFETCH(QString, file);
        QFETCH(QString, given);
        QVERIFY_THROWS_EXCEPTION(store::StoreError,
                                 report::readEntries(dir_.filePath(file), given));
    }

    void testReportShowsEveryPartOfEachEntry() {
        report::PagedReport all(
            report::ReportSource{path_, password, {}, nullptr, report::rangeText(std::nullopt)});
        while (!all.complete())
            QVERIFY(all.waitForPages(all.pagesKnown() + 1, 5000) || all.complete());
        QCOMPARE(all.entryCount(), 5);
        const QString text = wholeText(all);
        for (const QString& part : QStringList{
                 "すべての予定", "5件", "2026年2月28日", "2026年3月1日", "2026年3月5日", "日付なし",
                 "会議", "営業", "東京", "一行目\n二行目　全角の空白", "出張", "<b>&amp;",
                 "新幹線 7:00", "週報", "社内", "金曜までに提出", "日付の決まらない予定"})
            QVERIFY2(text.contains(part), qPrintable(part));
        // One heading per day, with its weekday: 2026年3月1日 heads its two records once.
        QCOMPARE(text.count(QStringLiteral("2026年3月1日")), 1);
        QVERIFY(text.contains(QStringLiteral("2026年3月1日（日）")));
        QVERIFY(text.contains(QStringLiteral("2026年2月28日（土）")));
        QVERIFY(text.indexOf(QStringLiteral("月末")) < text.indexOf(QStringLiteral("会議")));
        QVERIFY(text.indexOf(QStringLiteral("週報")) < text.indexOf(QStringLiteral("いつか")));

        const std::optional range = report::DayRange{QDate(2027, 1, 1), QDate(2027, 1, 31)};
        report::PagedReport empty(
            report::ReportSource{path_, password, range, nullptr, report::rangeText(range)});
        QTRY_VERIFY(empty.complete());
        QCOMPARE(empty.pagesKnown(), 1);
        QVERIFY(
            wholeText(empty).contains(QStringLiteral("2027年1月1日（金）～2027年1月31日（日）")));
        QVERIFY(wholeText(empty).contains(QStringLiteral("該当する予定はありません。")));
    }

    void testUnreadableBookStopsTheCutting() {
        report::PagedReport wrong(report::ReportSource{
            path_, QStringLiteral("違う"), {}, nullptr, report::rangeText(std::nullopt)});
        QSignalSpy told(&wrong, &report::PagedReport::pagesAdded);
        QTRY_VERIFY(wrong.failure().has_value());
        QCOMPARE(wrong.failure()->cause(), store::StoreError::Cause::WrongPassword);
        QVERIFY(!wrong.complete());
        QCOMPARE(wrong.pagesKnown(), 0);
        QTRY_VERIFY(told.count() >= 1);
    }

    // A day's heading names its holiday, alike on the report's page and in the text export.
    void testDayHeadingsNameTheHolidays() {
        const QVector<report::ScheduleEntry> entries = {
            {1, QDate(2026, 5, 4), "墓参り", "", "", ""},
            {2, QDate(2026, 5, 9), "買い物", "", "", ""},
        };
        const QString page = wholeText(*pagedReport(entries));
        const QStringList headings = {QStringLiteral("2026年5月4日（月・みどりの日）"),
                                      QStringLiteral("2026年5月9日（土）")};
        for (int i = 0; i < entries.size(); ++i) {
            QVERIFY2(page.contains(headings[i]), qPrintable(headings[i]));
            QVERIFY(report::textBlock(entries[i]).startsWith(headings[i] + QStringLiteral("\r\n")));
        }
    }

    void testReportAsPdf() {
        // Enough records for several pages.
        QVector<report::ScheduleEntry> entries = report::readEntries(path_, password);
        for (int day = 1; day <= 40; ++day)
            entries.append({day, QDate(2026, 4, 1).addDays(day), QStringLiteral("予定%1").arg(day),
                            "鍵", "", QStringLiteral("本文の行\n").repeated(3)});
        const auto paged = pagedReport(entries);
        const QString pdfPath = dir_.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(report::saveReportPdf(*paged, pdfPath), report::OutputOutcome::Done);

        const QByteArray pdf = fileBytes(pdfPath);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(countOf(pdf, QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))) > 2);

        const QString text = pdfText(pdfPath);
        if (text.isNull())
            QSKIP("pdftotext is missing (scripts/install-deps installs it)");
        for (const QString& part : QStringList{"スケジュール一覧", "2026年3月1日", "会議", "一行目",
                                               "二行目", "新幹線", "日付なし", "予定40"})
            QVERIFY2(text.contains(part), qPrintable(part));

        QCOMPARE(report::saveReportPdf(*paged, dir_.filePath("no such folder/report.pdf")),
                 report::OutputOutcome::Failed);

        // Stopped after two pages: no file, and a file of that name stays as it was.
        const QString stopped = dir_.filePath(QStringLiteral("stopped.pdf"));
        const auto stopAfterTwo = [](qint64 done, qint64) { return done < 2; };
        QCOMPARE(report::saveReportPdf(*paged, stopped, stopAfterTwo),
                 report::OutputOutcome::Cancelled);
        QVERIFY(!QFile::exists(stopped));
        QCOMPARE(report::saveReportPdf(*paged, pdfPath, stopAfterTwo),
                 report::OutputOutcome::Cancelled);
        QCOMPARE(fileBytes(pdfPath), pdf);
        QCOMPARE(QDir(dir_.path()).entryList({"*.pdf*"}, QDir::Files), QStringList{"report.pdf"});
    }

    // The fonts draw 手 and the radical ⼿ (一 ⼀, 日 ⽇, 月 ⽉) with one glyph: the text of the
    // PDF is still what was written, so that searching the PDF for 手帳 finds it.
    void testPdfTextIsTheTextAsWritten() {
        const QString written = QStringLiteral("ミルテ手帳で一日の予定、月曜日、毎月一日");
        const auto paged = pagedReport({{1, QDate(2026, 6, 1), QStringLiteral("手帳の月末"),
                                         QStringLiteral("一月"), QStringLiteral("日本"), written}});
        const QString path = dir_.filePath(QStringLiteral("text.pdf"));
        QCOMPARE(report::saveReportPdf(*paged, path), report::OutputOutcome::Done);
        const QString text = pdfText(path);
        if (text.isNull())
            QSKIP("pdftotext is missing (scripts/install-deps installs it)");
        for (const QString& part :
             {written, QStringLiteral("手帳の月末"), QStringLiteral("一月"), QStringLiteral("日本"),
              QStringLiteral("ミルテ手帳"), QStringLiteral("2026年6月1日（月）")})
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const char16_t radical : {u'⼿', u'⼀', u'⽇', u'⽉'})
            QVERIFY2(!text.contains(QChar(radical)), qPrintable(text));
    }

    // Page breaks in the rendered PDF: entries that fit on a page are never split, a day's
    // heading stands once, and an entry longer than a page goes on below its date, title and
    // "（続き）", no line of it cut or printed twice.
    void testReportPagesInPdf() {
        QVector<report::ScheduleEntry> entries;
        const QDate sunday(2026, 12, 6);
        for (int i = 1; i <= 30; ++i) {
            QStringList lines{QStringLiteral("件%1-始め").arg(i)};
            for (int line = 1; line <= 4 + i % 5; ++line)
                lines.append(QStringLiteral("件%1-行%2").arg(i).arg(line));
            lines.append(QStringLiteral("件%1-終わり").arg(i));
            entries.append({i, sunday, QStringLiteral("予定%1").arg(i), "", "",
                            lines.join(QStringLiteral("\r\n"))});
        }
        QStringList longLines;
        for (int line = 1; line <= 160; ++line)
            longLines.append(QStringLiteral("ロング-行%1").arg(line));
        entries.append({99, sunday.addDays(1), QStringLiteral("ロング予定"), "", "",
                        longLines.join(QStringLiteral("\r\n"))});

        const auto paged = pagedReport(entries);
        const QString pdfPath = dir_.filePath(QStringLiteral("pages.pdf"));
        QCOMPARE(report::saveReportPdf(*paged, pdfPath), report::OutputOutcome::Done);
        const QString text = pdfText(pdfPath);
        if (text.isNull())
            QSKIP("pdftotext is missing (scripts/install-deps installs it)");
        const QStringList pages = text.split(QLatin1Char('\f'));
        const auto pageOf = [&](const QString& line) {
            for (int p = 0; p < pages.size(); ++p)
                if (pages[p].contains(line + QLatin1Char('\n')))
                    return p;
            return -1;
        };

        for (int i = 1; i <= 30; ++i) {
            const int first = pageOf(QStringLiteral("件%1-始め").arg(i));
            QVERIFY(first >= 0);
            QCOMPARE(pageOf(QStringLiteral("件%1-終わり").arg(i)), first);
        }
        QVERIFY(pageOf(QStringLiteral("件30-終わり")) > 0);
        QCOMPARE(text.count(QStringLiteral("2026年12月6日（日）")), 1);

        const int longFirst = pageOf(QStringLiteral("ロング-行1"));
        const int longLast = pageOf(QStringLiteral("ロング-行160"));
        QVERIFY(longFirst >= 0 && longLast > longFirst);
        for (int line = 1; line <= 160; ++line)
            QCOMPARE(text.count(QStringLiteral("ロング-行%1\n").arg(line)), 1);
        const QString continued =
            asExtracted(QStringLiteral("2026年12月7日（月）　ロング予定（続き）"));
        for (int p = longFirst + 1; p <= longLast; ++p)
            QVERIFY2(pages[p].trimmed().startsWith(continued), qPrintable(pages[p].left(80)));
        QCOMPARE(text.count(continued), longLast - longFirst);
    }

    // A page painted on its own, in any order, holds what the same page of the whole PDF
    // holds: the same records, the same breaks, headings and continuation lines.
    void testPagesPaintedAloneMatchTheWholePdf() {
        QVector<report::ScheduleEntry> entries;
        for (int i = 1; i <= 300; ++i) {
            QStringList lines;
            const int count = i % 50 == 0 ? 120 : 1 + (i * 7) % 13;
            for (int line = 1; line <= count; ++line)
                lines.append(QStringLiteral("記録%1の%2行目、長めの本文が折り返すこともある。")
                                 .arg(i)
                                 .arg(line)
                                 .repeated(line % 4 == 0 ? 3 : 1));
            entries.append({i, i % 97 == 0 ? QDate() : QDate(2026, 1, 1).addDays(i / 3),
                            QStringLiteral("予定%1").arg(i), "鍵", "", lines.join("\r\n")});
        }
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.date.isValid() && (!b.date.isValid() || a.date < b.date);
        });
        const QString wholePath = dir_.filePath(QStringLiteral("whole.pdf"));
        QCOMPARE(report::saveReportPdf(*pagedReport(entries), wholePath),
                 report::OutputOutcome::Done);
        const QString whole = pdfText(wholePath);
        if (whole.isNull())
            QSKIP("pdftotext is missing (scripts/install-deps installs it)");
        const QStringList wholePages = whole.split(QLatin1Char('\f'));

        const auto alone = pagedReport(entries);
        const qint64 last = alone->pagesKnown() - 1;
        QVERIFY(last > 20);
        QVERIFY(whole.count(QStringLiteral("（続き）")) >= 6);
        for (const qint64 page : {last, last / 2, qint64(1), last - 1, qint64(0), last / 3}) {
            const QString path = dir_.filePath(QStringLiteral("page-%1.pdf").arg(page));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            {
                QPdfWriter pdf(&file);
                pdf.setPageLayout(report::reportPageLayout());
                QPainter painter(&pdf);
                alone->paint(painter, pdf, page);
            }
            QVERIFY(report::restoreIdeographs(file, report::reportFont()));
            file.close();
            const QString text = pdfText(path).split(QLatin1Char('\f')).value(0);
            QCOMPARE(text, wholePages.value(page));
        }
    }

    void testKeyIsTakenOnceFromTheEnvironment() {
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("KDATA.mdb"));
        fixtures::createDatabase(book, QStringLiteral("パス ワード"));
        const QByteArray key = store::keys::handoverText(book, QStringLiteral("パス ワード"));
        const QByteArray name = common::REPORT_KEY_VARIABLE.toLocal8Bit();
        qputenv(name.constData(), key);
        // What the report program gets opens the book, and is not the password.
        const QString handed = report::takeHandedKey();
        QVERIFY(!handed.isEmpty() && handed != QStringLiteral("パス ワード"));
        QVERIFY(fixtures::opensWith(book, handed));
        QVERIFY(!qEnvironmentVariableIsSet(name.constData()));
        QCOMPARE(report::takeHandedKey(), QString());
        // A text that is no key is no key: nothing opens the book with it.
        qputenv(name.constData(), QByteArray("パス ワード"));
        QCOMPARE(report::takeHandedKey(), QString());
        // The program starts its children with the key in their environment only.
        QCOMPARE(common::reportEnvironment("00ff").value(common::REPORT_KEY_VARIABLE), "00ff");
        QVERIFY(common::reportEnvironment("").contains(common::REPORT_KEY_VARIABLE));
    }
};

QTEST_MAIN(TestReportDocument)
#include "test_report_document.moc"
