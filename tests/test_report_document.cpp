// The schedule report of the report program: the records it reads (which, in what order),
// the readable document it builds from them, that document as a PDF file read back, and the
// password handover it takes from its environment.
#include "AppDirFixture.h"
#include "PasswordHandover.h"
#include "ScheduleEntries.h"
#include "ScheduleReport.h"
#include "StoreFixtures.h"
#include "common/ReportHandover.h"
#include "store/StoreError.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<report::DayRange>)

namespace {

const QString password = QStringLiteral("暗号 pw");

// The text of a PDF file, by poppler's pdftotext; a null string when the tool is missing.
// The text is read back in compatibility form (NFKC): the font may name a shared glyph by
// its radical's code point (⼿ for 手).
QString pdfText(const QString& path) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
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
        const auto entries = report::readEntries(path_, password);
        const auto document = report::buildReport(entries, report::rangeText(std::nullopt));
        const QString text = document->toPlainText();
        for (const QString& part : QStringList{
                 "すべての予定", "5件", "2026年2月28日", "2026年3月1日", "2026年3月5日", "日付なし",
                 "会議", "営業", "東京", "一行目\n二行目　全角の空白", "出張", "<b>&amp;",
                 "新幹線 7:00", "週報", "社内", "金曜までに提出", "日付の決まらない予定"})
            QVERIFY2(text.contains(part), qPrintable(part));
        // One heading per day: 2026年3月1日 heads its two records once, and each record
        // names its date again.
        QCOMPARE(text.count(QStringLiteral("2026年3月1日")), 3);
        QVERIFY(text.indexOf(QStringLiteral("月末")) < text.indexOf(QStringLiteral("会議")));
        QVERIFY(text.indexOf(QStringLiteral("週報")) < text.indexOf(QStringLiteral("いつか")));

        const auto empty = report::buildReport(
            {}, report::rangeText(report::DayRange{QDate(2027, 1, 1), QDate(2027, 1, 31)}));
        QVERIFY(empty->toPlainText().contains(QStringLiteral("2027年1月1日～2027年1月31日")));
        QVERIFY(empty->toPlainText().contains(QStringLiteral("該当する予定はありません。")));
    }

    void testReportAsPdf() {
        // Enough records for several pages.
        QVector<report::ScheduleEntry> entries = report::readEntries(path_, password);
        for (int day = 1; day <= 40; ++day)
            entries.append({day, QDate(2026, 4, 1).addDays(day), QStringLiteral("予定%1").arg(day),
                            "鍵", "", QStringLiteral("本文の行\n").repeated(3)});
        const auto document = report::buildReport(entries, report::rangeText(std::nullopt));
        const QString pdfPath = dir_.filePath(QStringLiteral("report.pdf"));
        QVERIFY(report::saveReportPdf(*document, pdfPath));

        const QByteArray pdf = fileBytes(pdfPath);
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(countOf(pdf, QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))) > 2);

        const QString text = pdfText(pdfPath);
        if (text.isNull())
            QSKIP("pdftotext is missing (scripts/install-deps installs it)");
        for (const QString& part : QStringList{"スケジュール一覧", "2026年3月1日", "会議", "一行目",
                                               "二行目", "新幹線", "日付なし", "予定40"})
            QVERIFY2(text.contains(QString(part).normalized(QString::NormalizationForm_KC)),
                     qPrintable(part));

        QVERIFY(!report::saveReportPdf(*document, dir_.filePath("no such folder/report.pdf")));
    }

    void testPasswordIsTakenOnceFromTheEnvironment() {
        const QByteArray name = common::REPORT_PASSWORD_VARIABLE.toLocal8Bit();
        qputenv(name.constData(), QStringLiteral("パス ワード").toUtf8());
        QCOMPARE(report::takeHandedPassword(), QStringLiteral("パス ワード"));
        QVERIFY(!qEnvironmentVariableIsSet(name.constData()));
        QCOMPARE(report::takeHandedPassword(), QString());
        // The program starts its children with the password in their environment only.
        QCOMPARE(common::reportEnvironment("秘密").value(common::REPORT_PASSWORD_VARIABLE), "秘密");
        QVERIFY(common::reportEnvironment("").contains(common::REPORT_PASSWORD_VARIABLE));
    }
};

QTEST_MAIN(TestReportDocument)
#include "test_report_document.moc"
