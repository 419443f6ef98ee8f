// The report program's word search: which records a search finds over a real file (words in
// any column, full-width and half-width forms alike, ASCII case ignored, characters that are
// wildcards in SQL taken literally), the folding it compares with, the places it highlights,
// and stopping a search on request.
#include "SearchFolding.h"
#include "StoreFixtures.h"
#include "WordSearch.h"
#include "store/StoreError.h"

#include <QTemporaryDir>
#include <QtTest>

// Lets std::optional<report::DayRange> travel through a QTest data column. An empty value means no
// limit on days.
Q_DECLARE_METATYPE(std::optional<report::DayRange>)

namespace {

const QString password = QStringLiteral("検索の鍵");

// Titles are kept in the returned order, so each comparison checks the order as well as the set.
QStringList titlesOf(const QVector<report::ScheduleEntry>& entries) {
    QStringList titles;
    for (const report::ScheduleEntry& e : entries)
        titles.append(e.title);
    return titles;
}

// What the search must fold to: NFKC over the whole text, then ASCII lower case.
QByteArray foldedWhole(const QString& text) {
    // NFKC turns full-width letters into ASCII first, so lowering afterwards catches them too. For
    // example "ＴＯＹＯＴＡ" becomes "TOYOTA" and then "toyota". Bytes of multibyte UTF-8 are all 0x80
    // or above, so adding 32 changes only A to Z.
    QByteArray folded = text.normalized(QString::NormalizationForm_KC).toUtf8();
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return folded;
}

} // namespace

class TestReportSearch : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void initTestCase() {
        // The book is made once for every slot and lives in dir_, which is removed together with
        // the test object.
        path_ = dir_.filePath(QStringLiteral("KDATA.mdb"));
        fixtures::createDatabase(path_, password);
        // The records cover a full-width key, half-width kana with voiced marks, a CR LF text, an
        // undated record with apostrophes and percent signs, and a February date outside the March
        // ranges.
        fixtures::insertRecords(
            path_, password,
            {{QDate(2026, 3, 2), "車検", "ＴＯＹＯＴＡ", "整備", "ﾃﾞｨｰﾗｰで車検の見積もり"},
             {QDate(2026, 3, 1), "歯医者", "通院", "",
              "午後三時、駅前の歯医者。\r\n保険証を忘れない"},
             {{}, "O'Brien's 100% plan", "メモ", "", "割引は50%まで"},
             {QDate(2026, 3, 3), "Meeting with Ｓａｔｏ", "", "東京", "Bring the Q3 report"},
             {QDate(2026, 2, 1), "買い物", "", "", "牛乳、パン"}});
    }

    void testWhichRecordsAreFound_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<report::DayRange>>("days");
        QTest::addColumn<QStringList>("titles");
        const std::optional<report::DayRange> all;
        const QString meeting = QStringLiteral("Meeting with Ｓａｔｏ");
        const QString obrien = QStringLiteral("O'Brien's 100% plan");
        QTest::newRow("a word in the title") << "歯医者" << all << QStringList{"歯医者"};
        QTest::newRow("a word in a key only") << "通院" << all << QStringList{"歯医者"};
        QTest::newRow("a word in the second key only") << "東京" << all << QStringList{meeting};
        QTest::newRow("a word in the text only") << "保険証" << all << QStringList{"歯医者"};
        QTest::newRow("two words in the text") << "駅前 保険証" << all << QStringList{"歯医者"};
        QTest::newRow("two words in different columns")
            << "車検 整備" << all << QStringList{"車検"};
        QTest::newRow("words apart by a full-width blank")
            << "ＭＥＥＴＩＮＧ　東京" << all << QStringList{meeting};
        QTest::newRow("blanks around and between words")
            << "　 駅前  　保険証 " << all << QStringList{"歯医者"};
        QTest::newRow("words of two different records") << "歯医者 車検" << all << QStringList{};
        QTest::newRow("a word found nowhere") << "存在しない" << all << QStringList{};
        QTest::newRow("half-width query, full-width key") << "toyota" << all << QStringList{"車検"};
        QTest::newRow("mixed case") << "ToYoTa" << all << QStringList{"車検"};
        QTest::newRow("full-width query, full-width text")
            << "ｓａｔｏ" << all << QStringList{meeting};
        QTest::newRow("lower case query, mixed case text")
            << "q3 BRING" << all << QStringList{meeting};
        QTest::newRow("full-width kana query, half-width text")
            << "ディーラー" << all << QStringList{"車検"};
        QTest::newRow("half-width kana query, half-width text")
            << "ﾃﾞｨｰﾗｰ" << all << QStringList{"車検"};
        // "ﾃﾞ" folds to "デ", which does not contain "テ", so the plain kana finds nothing.
        QTest::newRow("a voiced half-width kana is not its plain kana")
            << "テ" << all << QStringList{};
        QTest::newRow("a word with apostrophes") << "o'brien's" << all << QStringList{obrien};
        QTest::newRow("a word with a percent sign") << "50%" << all << QStringList{obrien};
        // Only the O'Brien record contains "%". Taken as a wildcard it would match every record.
        QTest::newRow("a percent sign alone is no wildcard") << "%" << all << QStringList{obrien};
        QTest::newRow("an underscore is no wildcard") << "_" << all << QStringList{};
        // Dates ascend from 2026-02-01 to 2026-03-03, and the undated record comes last.
        QTest::newRow("nothing but blanks finds every record, in the report's order")
            << "　 " << all << QStringList{"買い物", "歯医者", "車検", meeting, obrien};
        QTest::newRow("within a range of days")
            << "の" << std::optional(report::DayRange{QDate(2026, 3, 1), QDate(2026, 3, 2)})
            << QStringList{"歯医者", "車検"};
        QTest::newRow("outside the range of days")
            << "車検" << std::optional(report::DayRange{QDate(2026, 3, 3), QDate(2026, 3, 31)})
            << QStringList{};
    }
    void testWhichRecordsAreFound() {
        QFETCH(QString, typed);
        QFETCH(std::optional<report::DayRange>, days);
        QFETCH(QStringList, titles);
        // searchWords splits the typed text into words, and a record must contain every word to be
        // found.
        const auto found = report::searchEntries(path_, password, report::searchWords(typed), days);
        QVERIFY(found.has_value());
        QCOMPARE(titlesOf(*found), titles);
    }

    void testFoundRecordsAreWhole() {
        const auto found =
            report::searchEntries(path_, password, report::searchWords("保険証"), std::nullopt);
        QVERIFY(found && found->size() == 1);
        const report::ScheduleEntry& entry = found->first();
        QCOMPARE(entry.date, QDate(2026, 3, 1));
        QCOMPARE(entry.key1, QStringLiteral("通院"));
        // The found entry carries its whole text, CR LF included, not just the part that matched.
        QCOMPARE(entry.text, QStringLiteral("午後三時、駅前の歯医者。\r\n保険証を忘れない"));
    }

    void testSearchNeedsTheRightPassword() {
        // A wrong password throws StoreError rather than returning an empty result.
        QVERIFY_THROWS_EXCEPTION(store::StoreError,
                                 report::searchEntries(path_, QStringLiteral("違う"),
                                                       report::searchWords("車検"), std::nullopt));
    }

    // Folding character by character must give what folding the whole text gives, for every
    // character next to others, marks and half-width voiced marks included.
    void testFoldingEveryCharacterAsTheWholeText() {
        std::string buffer;
        // Every BMP code point except surrogates is tried next to a Hangul leading consonant, a
        // combining vowel sign, a half-width voiced mark, itself and ASCII. These are neighbours
        // that can combine under NFKC, which a character-by-character fold could miss.
        for (char32_t c = 1; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const QString one{QChar(char16_t(c))};
            for (const QString& text :
                 {QStringLiteral("Aa") + one + QStringLiteral("ｶ"), one + one + QStringLiteral("x"),
                  QStringLiteral("\u1100") + one, one + QStringLiteral("\u0B3E"),
                  one + QStringLiteral("ﾞ")}) {
                const QByteArray utf8 = text.toUtf8();
                // The result refers to buffer, which the next call reuses, so it is copied by
                // toByteArray before the comparison.
                const QByteArray fast = report::foldedForSearch(utf8, buffer).toByteArray();
                if (fast != foldedWhole(text))
                    QFAIL(qPrintable(QStringLiteral("U+%1").arg(quint32(c), 4, 16, QChar('0'))));
            }
        }
        // Characters beyond the BMP and broken UTF-8 fold too.
        QCOMPARE(report::foldedForSearch(QStringLiteral("𝐀𠀋ＡB")), QByteArray("a𠀋ab"));
        // The string is split after "\xff" so that the C is not read as part of the hex escape.
        // The invalid byte comes out as U+FFFD, bytes EF BF BD.
        QCOMPARE(report::foldedForSearch(QByteArrayView("ab\xff"
                                                        "C"),
                                         buffer)
                     .toByteArray(),
                 QByteArray("ab\xef\xbf\xbd"
                            "c"));
    }

    void testWordsInContext_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("marked");
        QTest::newRow("one word") << "駅前の歯医者"
                                  << "歯医者"
                                  << "駅前の[歯医者]";
        QTest::newRow("each place of each word") << "車検の前に車検証"
                                                 << "車検 前"
                                                 << "[車検]の[前]に[車検]証";
        QTest::newRow("full-width text, half-width word") << "with Ｓａｔｏ-san"
                                                          << "SATO"
                                                          << "with [Ｓａｔｏ]-san";
        QTest::newRow("half-width voiced kana, whole characters marked") << "ﾃﾞｨｰﾗｰで"
                                                                         << "ディーラー"
                                                                         << "[ﾃﾞｨｰﾗｰ]で";
        // The matches "bcd" (1 to 4) and "cde" (2 to 5) overlap and merge into one span, 1 to 5.
        QTest::newRow("overlapping words make one place") << "abcdef"
                                                          << "bcd cde"
                                                          << "a[bcde]f";
        QTest::newRow("nothing found") << "牛乳"
                                       << "パン"
                                       << "牛乳";
    }
    void testWordsInContext() {
        QFETCH(QString, text);
        QFETCH(QString, typed);
        QFETCH(QString, marked);
        QString shown = text;
        const auto spans = report::wordSpans(text, report::searchWords(typed));
        // Inserting from the last span backward keeps the earlier spans' offsets valid.
        for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
            shown.insert(it->start + it->length, QLatin1Char(']'));
            shown.insert(it->start, QLatin1Char('['));
        }
        QCOMPARE(shown, marked);
    }

    void testSearchStopsWhenCancelled() {
        const QString path = dir_.filePath(QStringLiteral("many.mdb"));
        fixtures::createDatabase(path);
        QVector<fixtures::Record> records;
        for (int i = 0; i < 3000; ++i)
            records.append({QDate(2026, 1, 1).addDays(i % 300), "予定", "", "", "本文"});
        fixtures::insertRecords(path, {}, records);

        report::WorkProgress progress;
        const auto all =
            report::searchEntries(path, {}, report::searchWords("本文"), std::nullopt, &progress);
        QVERIFY(all && all->size() == 3000);
        // After a full search both total and done equal the number of records, 3000.
        QCOMPARE(progress.total.load(), 3000);
        QCOMPARE(progress.done.load(), 3000);

        // With cancelled already set, the search stops and returns an empty optional instead of a
        // partial list.
        progress.cancelled = true;
        QVERIFY(
            !report::searchEntries(path, {}, report::searchWords("本文"), std::nullopt, &progress));
    }
};

QTEST_MAIN(TestReportSearch)
#include "test_report_search.moc"
