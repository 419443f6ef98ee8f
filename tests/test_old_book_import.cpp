// The import of old Jet schedule books: the records carried over field by field, the old
// password, the Jet 3 code page, foreign, truncated and damaged files, a kill during the
// conversion, the start-up question and the command line.
#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "Typing.h"
#include "app/Startup.h"
#include "app/import/OldPasswordPrompt.h"
#include "common/Globals.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/jet/JetHeader.h"
#include "store/jet/OldBookReader.h"
#include "windows/main/S_MAIN.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>
#include <sys/resource.h>

using store::ScheduleEntry;

namespace {

// Directory from the build's JET_FIXTURES_DIR macro. Every fixture name is joined to it by
// fixture().
const QString fixtures = QStringLiteral(JET_FIXTURES_DIR);
// Name under which the original old file is kept beside the converted one, as the question and the
// closing message state.
const QString keptName = QStringLiteral("KDATA（旧形式）.mdb");
// MessageBoxScript matches the whole text, so any change in wording or in the \r\n line breaks
// must be made here too.
const QString question =
    QStringLiteral("「KDATA.mdb」は以前のスケジュール帳の形式のファイルです。\r\n"
                   "このプログラムで使える形式に変換しますか？\r\n"
                   "元のファイルは同じフォルダーに「KDATA（旧形式）.mdb」という名前で残します。");
// Closing message after the eight records of KDATA_jet4.mdb. The undecodable-character test
// appends one more line to it.
const QString done8 =
    QStringLiteral("8件の予定を変換しました。\r\n"
                   "元のファイルは同じフォルダーに「KDATA（旧形式）.mdb」として残してあります。");

QString fixture(const QString& name) {
    return fixtures + QLatin1Char('/') + name;
}

// The check on KDATA_jet4.mdb alone stands for all the Jet fixtures. The macro is used as the
// first statement of each test that reads them.
#define REQUIRE_FIXTURES()                                                                         \
    if (!QFileInfo::exists(fixture(QStringLiteral("KDATA_jet4.mdb"))))                             \
    QSKIP("The Jet fixtures (../shared/fixtures/jet beside the repository) are absent.")

// Builds the long memo texts. For example, the 20-character Japanese piece times 400 gives 8000
// characters, and "Meeting notes line. " (20 characters) times 125 gives 2500.
QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The eight records of KDATA_jet4.mdb as the fixture's description lists them: the time of
// day dropped, no date kept empty, the days before 1900 exact, ID 7 absent.
QList<ScheduleEntry> expectedRecords() {
    // Fields run in the order ID, date, title, key1, key2, text. ID 4 has only a date, ID 6 has an
    // invalid QDate for its empty date, and the IDs skip 7.
    return {
        {1, QDate(2001, 4, 2), "定例会議", "仕事", "会議",
         "第1会議室にて。\r\n資料を持参すること。"},
        {2, QDate(2001, 4, 3), "長いメモ（日本語）", "メモ", "",
         repeated("本日は晴天なり。予定の詳細をここに記す。", 400)},
        {3, QDate(2001, 4, 4), "Long memo (ASCII)", "memo", "ascii",
         repeated("Meeting notes line. ", 125)},
        {4, QDate(2001, 4, 5), "", "", "", ""},
        {5, QDate(1999, 12, 31), "特殊文字 半角ｶﾅ ①～髙﨑 \\ ¥ O'Brien", "記号", "Ｋｅｙ２",
         "絵文字😀と𠮷野家"},
        {6, QDate(), "日付なし", "", "", "日付が空の行"},
        {8, QDate(1899, 12, 30), "基準日", "境界", "", "1899年12月30日"},
        {9, QDate(1890, 6, 15), "1900年より前", "境界", "", "1890年6月15日"},
    };
}

// Every record of a converted file, in ID order.
QList<ScheduleEntry> storedRecords(const QString& path, const QString& password) {
    // An empty QString opens a book that has no password. A wrong one makes open throw, as
    // testOldPasswordIsAskedAndCarriesOver relies on.
    auto db = store::Database::open(path, password);
    // The column order here must match the field order used in the append below.
    store::Statement rows = db->prepare(
        "SELECT ID, 日付, タイトル, 検索キー１, 検索キー２, スケジュール FROM スケジュール帳 "
        "ORDER BY ID");
    QList<ScheduleEntry> records;
    while (rows.step()) {
        const QVariant date = rows.column(1);
        // A null date becomes an invalid QDate; any other value is read back as ISO text.
        records.append({rows.columnInt64(0),
                        date.isNull() ? QDate() : QDate::fromString(date.toString(), Qt::ISODate),
                        rows.column(2).toString(), rows.column(3).toString(),
                        rows.column(4).toString(), rows.column(5).toString()});
    }
    return records;
}

// Sizes are compared first, so the indexing below stays in range. A failed QCOMPARE returns from
// this helper only, and the calling test goes on.
void compareRecords(const QList<ScheduleEntry>& actual, const QList<ScheduleEntry>& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].id, expected[i].id);
        QCOMPARE(actual[i].date, expected[i].date);
        QCOMPARE(actual[i].title, expected[i].title);
        QCOMPARE(actual[i].key1, expected[i].key1);
        QCOMPARE(actual[i].key2, expected[i].key2);
        QCOMPARE(actual[i].text, expected[i].text);
    }
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate makes a shorter damaged copy replace the whole previous content of the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Puts a writable copy of an old book into the application directory as its KDATA.mdb.
void placeOldBook(const AppDirFixture& app, const QByteArray& bytes) {
    // The book goes where start-up looks for its database, so start-up finds the old format in
    // place of a current one.
    writeBytes(app.databasePath(), bytes);
}

QStringList folderListing(const QString& dir) {
    // Hidden entries are included and the list is sorted by name. Two listings match only if no
    // file was added or removed, including leftover temporary files.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Works the old-password prompt as the user does: each try typed and given with ＯＫ, then
// キャンセル unless the prompt closed.
class OldPasswordUser {
public:
    // Starts polling every 10 ms from construction, so it must be created before Main runs. It
    // keeps polling for the object's whole life.
    explicit OldPasswordUser(QStringList tries) : tries_(std::move(tries)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { work(); });
        timer_.start();
    }
    int promptsSeen() const { return seen_; }

private:
    void work() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* prompt = qobject_cast<app::import::OldPasswordPrompt*>(w);
            // busy_ stops a nested timer call, fired while a click is being handled, from working
            // the same prompt twice.
            if (!prompt || !prompt->isVisible() || busy_)
                continue;
            busy_ = true;
            ++seen_;
            QCOMPARE(prompt->Text1->echoMode(), QLineEdit::Password);
            // Tries are used in order. For example, {"パス12", "パス123"} gives one wrong answer and
            // then the right one over two prompts. An empty list presses キャンセル (Command2) at once.
            if (tries_.isEmpty()) {
                QTest::mouseClick(prompt->Command2, Qt::LeftButton);
            } else {
                fixtures::typeText(prompt->Text1, tries_.takeFirst());
                QTest::mouseClick(prompt->Command1, Qt::LeftButton);
            }
            busy_ = false;
            return;
        }
    }

    QStringList tries_;
    QTimer timer_;
    int seen_ = 0;
    bool busy_ = false;
};

// Returns the first visible main window, or null when start-up ended without showing one.
S_MAIN* shownMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<S_MAIN*>(w); main && main->isVisible())
            return main;
    return nullptr;
}

} // namespace

class TestOldBookImport : public QObject {
    Q_OBJECT

private slots:
    void testAnsweringYesConvertsEveryRecordAndStartsOverThem();
    void testAnsweringNoTouchesNothing();
    void testOldPasswordIsAskedAndCarriesOver();
    void testCancellingThePasswordChangesNothing();
    void testHeaderPasswords_data();
    void testHeaderPasswords();
    void testJet3TextIsReadAsWindows31J();
    void testUndecodableCharactersAreCountedInTheClosingMessage();
    void testRefusedFilesChangeNothing_data();
    void testRefusedFilesChangeNothing();
    void testDamagedCopiesGiveAMessageWithinBounds();
    void testCancellingTheReadingStopsTheReader();
    void testReaderLimitsFollowWhatTheFileHolds();
    void testKillDuringConversionLeavesOldOrNew();
    void testCommandLineConvertsIntoTheApplicationDirectory();
};

void TestOldBookImport::testAnsweringYesConvertsEveryRecordAndStartsOverThem() {
    REQUIRE_FIXTURES();
    // The fixture starts without a database, so the placed old book is the only KDATA.mdb.
    AppDirFixture app(AppDirFixture::Database::None);
    const QByteArray original = fileBytes(fixture("KDATA_jet4.mdb"));
    placeOldBook(app, original);
    MessageBoxScript boxes;
    boxes.expect(question, QMessageBox::Question, "ミルテ手帳", QMessageBox::Yes);
    boxes.expect(done8, QMessageBox::Information, "ミルテ手帳");

    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QVERIFY(boxes.verifyAllShown());
    QVERIFY(shownMainWindow());

    compareRecords(storedRecords(app.databasePath(), QString()), expectedRecords());
    // The kept copy must be byte for byte the file that was converted.
    QCOMPARE(fileBytes(app.path(keptName)), original);
    // Start-up went on over the new file: its backup copy is the converted database.
    QVERIFY(AppDirFixture::waitForBackupCheck());
    QCOMPARE(fileBytes(app.backupCopyPath()), fileBytes(app.databasePath()));
    QVERIFY(app.passwordFlag().isNull());
    QCOMPARE(DB_PAS, QString());
    // The next record follows the highest imported ID.
    auto db = store::Database::open(app.databasePath(), QString());
    db->exec("INSERT INTO スケジュール帳 (タイトル) VALUES ('次')");
    // The highest imported ID is 9, so the next insert must get 10, not a number that reuses the
    // gap at 7.
    QCOMPARE(db->lastInsertId(), 10);
}

void TestOldBookImport::testAnsweringNoTouchesNothing() {
    REQUIRE_FIXTURES();
    AppDirFixture app(AppDirFixture::Database::None);
    const QByteArray original = fileBytes(fixture("KDATA_jet4.mdb"));
    placeOldBook(app, original);
    const QStringList before = folderListing(app.dir());
    MessageBoxScript boxes;
    boxes.expect(question, QMessageBox::Question, "ミルテ手帳", QMessageBox::No);
    // The program does not end without a word: it says how to convert the book later.
    boxes.expect("変換しませんでした。「KDATA.mdb」は元のまま残してあります。\r\n"
                 "後で変換するには、ミルテ手帳をもう一度起動して「はい」を選んでください。\r\n"
                 "または、そのファイルを別のフォルダーに移してから、端末で\r\n"
                 "mirte --import-old 移したファイル\r\n"
                 "と入力しても変換できます。",
                 QMessageBox::Information, "ミルテ手帳");

    // Answering No ends the program. The folder listing and the book's bytes must be exactly as
    // before.
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(folderListing(app.dir()), before);
    QCOMPARE(fileBytes(app.databasePath()), original);
    QVERIFY(app.passwordFlag().isNull());
    QVERIFY(!shownMainWindow());
}

void TestOldBookImport::testOldPasswordIsAskedAndCarriesOver() {
    REQUIRE_FIXTURES();
    AppDirFixture app(AppDirFixture::Database::None);
    placeOldBook(app, fileBytes(fixture("KDATA_jet4_pw.mdb")));
    MessageBoxScript boxes;
    boxes.expect(question, QMessageBox::Question, "ミルテ手帳", QMessageBox::Yes);
    boxes.expect("パスワードが違います。", QMessageBox::Warning, "エラー");
    boxes.expect(done8, QMessageBox::Information, "ミルテ手帳");
    // The first try is wrong and brings up the "パスワードが違います。" warning. The second is right, so the
    // prompt appears twice.
    OldPasswordUser user({"パス12", "パス123"});

    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(user.promptsSeen(), 2);
    // Asked once: the start-up prompt does not ask again.
    QVERIFY(shownMainWindow());
    // The carried-over password becomes DB_PAS and sets the flag to "1", so the start-up prompt is
    // not shown again.
    QCOMPARE(DB_PAS, QStringLiteral("パス123"));
    QCOMPARE(app.passwordFlag().toString(), QStringLiteral("1"));

    compareRecords(storedRecords(app.databasePath(), "パス123"), expectedRecords());
    QVERIFY_THROWS_EXCEPTION(std::exception, store::Database::open(app.databasePath(), QString()));
    // The converted file must not contain the first record's title as plain UTF-8 bytes.
    QVERIFY(!fileBytes(app.databasePath()).contains(QStringLiteral("定例会議").toUtf8()));
}

void TestOldBookImport::testCancellingThePasswordChangesNothing() {
    REQUIRE_FIXTURES();
    AppDirFixture app(AppDirFixture::Database::None);
    const QByteArray original = fileBytes(fixture("KDATA_jet4_pw.mdb"));
    placeOldBook(app, original);
    const QStringList before = folderListing(app.dir());
    MessageBoxScript boxes;
    boxes.expect(question, QMessageBox::Question, "ミルテ手帳", QMessageBox::Yes);
    // No tries, so the first prompt is cancelled. Nothing may change and the program ends.
    OldPasswordUser user({});

    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(user.promptsSeen(), 1);
    QCOMPARE(folderListing(app.dir()), before);
    QCOMPARE(fileBytes(app.databasePath()), original);
    QVERIFY(app.passwordFlag().isNull());
}

void TestOldBookImport::testHeaderPasswords_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    // Each row pairs a file with the password its header holds, or an empty string when there is
    // none. The rows cover Jet 3 and Jet 4, and one Jet 3 file with page encryption but no
    // password.
    QTest::newRow("Jet 4, Japanese") << "KDATA_jet4_pw.mdb"
                                     << "パス123";
    QTest::newRow("Jet 4, ASCII") << "jet4_V2000_with-password.mdb"
                                  << "password";
    QTest::newRow("Jet 3, code page 932") << "jet3_cp932_pw.mdb"
                                          << "ひみつ3";
    QTest::newRow("Jet 4, none") << "KDATA_jet4.mdb"
                                 << "";
    QTest::newRow("Jet 3, none") << "jet3_cp932.mdb"
                                 << "";
    QTest::newRow("Jet 3, page encryption, none") << "jet3_db97-enc.mdb"
                                                  << "";
}

void TestOldBookImport::testHeaderPasswords() {
    REQUIRE_FIXTURES();
    QFETCH(QString, file);
    QFETCH(QString, password);
    QVERIFY(store::jet::isJetFile(fixture(file)));
    QCOMPARE(store::jet::readJetHeader(fixture(file)).password, password);
}

void TestOldBookImport::testJet3TextIsReadAsWindows31J() {
    REQUIRE_FIXTURES();
    const QString path = fixture("jet3_cp932.mdb");
    const auto header = store::jet::readJetHeader(path);
    // The code page comes from the header and is passed on to the table reader.
    QCOMPARE(header.codePage, 932);
    // The list names the table and then the source columns. The checks below show title read from
    // data1, key1 from data3 and key2 from data9, with empty entries elsewhere.
    const auto book =
        store::jet::readJetTable(path, header.codePage, store::jet::installedReaderProgram(),
                                 {"Table1", "", "", "data1", "data3", "data9", ""});
    QVERIFY(book.records.size() >= 3);
    QCOMPARE(book.records[0].title, QStringLiteral("予定①～"));
    // Half-width kana, a backslash and trailing spaces must come through as they stand.
    QCOMPARE(book.records[1].title, QStringLiteral("ﾃｽﾄ\\ab  "));
    QCOMPARE(book.records[1].key1, QStringLiteral("日本語テ"));
    QCOMPARE(book.records[2].key1, QStringLiteral("row3col3"));
    QCOMPARE(book.records[2].key2, QStringLiteral("row3col9"));
    // undecodable counts characters replaced on decoding. It is zero for this file.
    QCOMPARE(book.undecodable, 0);
}

void TestOldBookImport::testUndecodableCharactersAreCountedInTheClosingMessage() {
    REQUIRE_FIXTURES();
    // Record 5's emoji loses its second half: a lone surrogate that no reader can decode.
    QByteArray bytes = fileBytes(fixture("KDATA_jet4.mdb"));
    const QString emoji = QStringLiteral("😀");
    // The emoji's UTF-16 form is a surrogate pair of 4 bytes that occurs exactly once in the file.
    // It is replaced by its first 2 bytes plus "A" as a 2-byte unit, which keeps the file length
    // and every offset unchanged.
    const QByteArray pair(reinterpret_cast<const char*>(emoji.utf16()), 4);
    QCOMPARE(bytes.count(pair), 1);
    bytes.replace(pair, pair.left(2) + QByteArray("A\0", 2));
    AppDirFixture app(AppDirFixture::Database::None);
    placeOldBook(app, bytes);
    MessageBoxScript boxes;
    boxes.expect(question, QMessageBox::Question, "ミルテ手帳", QMessageBox::Yes);
    // The closing message gains a line that counts 1 character and shows U+FFFD.
    boxes.expect(
        done8 + QStringLiteral("\r\n読み取れない文字が1文字あり、「\uFFFD」に置き換えました。"),
        QMessageBox::Information, "ミルテ手帳");

    QCOMPARE(Main(app.executablePath()), StartResult::Running);
    QVERIFY(boxes.verifyAllShown());
    QList<ScheduleEntry> expected = expectedRecords();
    // Index 4 is the record with ID 5. Its text now holds U+FFFD followed by the A.
    expected[4].text = QStringLiteral("絵文字\uFFFDAと𠮷野家");
    compareRecords(storedRecords(app.databasePath(), QString()), expected);
}

void TestOldBookImport::testRefusedFilesChangeNothing_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // The data function runs before the test's REQUIRE_FIXTURES check. Adding no rows avoids
    // reading fixtures that are absent.
    if (!QFileInfo::exists(fixture("KDATA_jet4.mdb")))
        return;
    QTest::newRow("no schedule table")
        << fileBytes(fixture("jet3_testV1997.mdb")) << "表「スケジュール帳」がありません。";
    QByteArray noKey2 = fileBytes(fixture("KDATA_jet4.mdb"));
    const QByteArray key2 = QStringLiteral("検索キー２").toUtf8();
    // The column name's UTF-16 bytes are 5 characters × 2 = 10 bytes and occur once. A name of the
    // same length replaces them, so nothing in the file shifts.
    const QByteArray name = QByteArray(reinterpret_cast<const char*>(u"検索キー２"), 10);
    const QByteArray renamed = QByteArray(reinterpret_cast<const char*>(u"検索キー３"), 10);
    QCOMPARE(noKey2.count(name), 1);
    noKey2.replace(name, renamed);
    QTest::newRow("a column renamed")
        << noKey2 << "表「スケジュール帳」に列「検索キー２」がありません。";
    // Only the first 4096 bytes are kept.
    QTest::newRow("cut after the first page")
        << fileBytes(fixture("KDATA_jet4.mdb")).left(4096) << "Jet データベースとして開けません。";
}

void TestOldBookImport::testRefusedFilesChangeNothing() {
    REQUIRE_FIXTURES();
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    AppDirFixture app(AppDirFixture::Database::None);
    placeOldBook(app, bytes);
    const QStringList before = folderListing(app.dir());
    MessageBoxScript boxes;
    boxes.expect(question, QMessageBox::Question, "ミルテ手帳", QMessageBox::Yes);
    boxes.expect("読み込めませんでした。\r\n" + why, QMessageBox::Warning, "ミルテ手帳");

    // A refused file ends the program and leaves the folder and the book's bytes untouched.
    QCOMPARE(Main(app.executablePath()), StartResult::Ended);
    QVERIFY(boxes.verifyAllShown());
    QCOMPARE(folderListing(app.dir()), before);
    QCOMPARE(fileBytes(app.databasePath()), bytes);
}

void TestOldBookImport::testDamagedCopiesGiveAMessageWithinBounds() {
    REQUIRE_FIXTURES();
    // Truncated and byte-flipped copies: each is either read whole and checked, or refused
    // with a message; the reader never takes this process down, and its memory stays bounded.
    const QByteArray original = fileBytes(fixture("KDATA_jet4.mdb"));
    // The fixed seed 14 gives the same damage on every run.
    QRandomGenerator random(14);
    QTemporaryDir dir;
    int refused = 0;
    for (int round = 0; round < 40; ++round) {
        QByteArray damaged = original;
        // Rounds 0, 4, …, 36 (ten rounds) truncate the copy to a length from 4096 up to size − 1.
        // The other rounds flip 1 + round bytes, so round 3 flips four. The first 4096 bytes are
        // never touched, and XOR with 1–255 always changes a byte.
        if (round % 4 == 0) {
            damaged.truncate(4096 + qsizetype(random.bounded(original.size() - 4096)));
        } else {
            for (int flips = 0; flips < 1 + round; ++flips) {
                const qsizetype at = 4096 + qsizetype(random.bounded(original.size() - 4096));
                damaged[at] = char(damaged[at] ^ char(1 + random.bounded(255)));
            }
        }
        const QString path = dir.filePath(QStringLiteral("damaged%1.mdb").arg(round));
        writeBytes(path, damaged);
        try {
            const auto header = store::jet::readJetHeader(path);
            const auto book = store::jet::readOldBook(path, header.codePage,
                                                      store::jet::installedReaderProgram());
            QVERIFY(book.records.size() <= 9);
        } catch (const store::StoreError& e) {
            QVERIFY(!e.message().isEmpty());
            ++refused;
        }
    }
    // At least one of the forty copies must be refused, so the damage actually reaches the reader.
    QVERIFY(refused > 0);
    rusage children{};
    // RUSAGE_CHILDREN covers child processes that have been waited for, which is how the reader
    // program runs. On Linux ru_maxrss is in kilobytes, so the bound is 400 × 1024 KB, about 400
    // MB.
    getrusage(RUSAGE_CHILDREN, &children);
    QVERIFY2(children.ru_maxrss < 400 * 1024, qPrintable(QString::number(children.ru_maxrss)));
}

void TestOldBookImport::testCancellingTheReadingStopsTheReader() {
    REQUIRE_FIXTURES();
    // What the progress dialog's キャンセル does: the next progress report says stop.
    const QString path = fixture("KDATA_jet4_20k.mdb");
    qint64 reports = 0;
    QVERIFY_THROWS_EXCEPTION(store::jet::ImportCancelled,
                             store::jet::readOldBook(path, 0, store::jet::installedReaderProgram(),
                                                     [&reports](qint64 read, qint64 total) {
                                                         ++reports;
                                                         return read == 0 || read >= total;
                                                     }));
    QVERIFY(reports > 0);
}

void TestOldBookImport::testReaderLimitsFollowWhatTheFileHolds() {
    // A file that declares 200 GB and holds almost nothing, read by a stand-in for the reader
    // that only writes down the limits it runs under.
    QTemporaryDir dir;
    const QString sparse = dir.filePath(QStringLiteral("sparse.mdb"));
    {
        QFile file(sparse);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // qint64(200) << 30 = 214,748,364,800 bytes. Resizing gives the file that size without
        // writing its data.
        QVERIFY(file.resize(qint64(200) << 30));
    }
    const QString limits = dir.filePath(QStringLiteral("limits.txt"));
    const QString reader = dir.filePath(QStringLiteral("reader.sh"));
    {
        QFile script(reader);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script copies its own /proc/self/limits to the path in READER_LIMITS. The variable
        // is set in this process so the child inherits it.
        script.write("#!/bin/sh\ncat /proc/self/limits > \"$READER_LIMITS\"\n");
    }
    QVERIFY(QFile::setPermissions(reader, QFile::ReadOwner | QFile::ExeOwner));
    qputenv("READER_LIMITS", QFile::encodeName(limits));
    try {
        // The script is used in place of the reader program, and no progress callback is given.
        store::jet::readOldBook(sparse, 0, reader, {});
    } catch (const store::StoreError&) {
        // The stand-in gives no records: only the limits matter here.
    }
    qunsetenv("READER_LIMITS");
    QFile written(limits);
    QVERIFY(written.open(QIODevice::ReadOnly));
    qint64 memory = -1;
    qint64 seconds = -1;
    for (const QByteArray& line : written.readAll().split('\n')) {
        // A line such as "Max cpu time 600 600 seconds" splits into words after simplified().
        // Index 3 is the soft limit, and "unlimited" converts to 0, which fails the checks below.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (line.startsWith("Max address space"))
            memory = words.value(3).toLongLong();
        if (line.startsWith("Max cpu time"))
            seconds = words.value(3).toLongLong();
    }
    // The CPU soft limit must lie between 1 and 600 seconds.
    QVERIFY2(seconds > 0 && seconds <= 600, qPrintable(QString::number(seconds)));
#ifdef MIRTE_NO_ADDRESS_SPACE_LIMIT
    Q_UNUSED(memory);
    QSKIP("the sanitizer build reads old books without the address-space ceiling");
#else
    // The address-space soft limit must lie between 1 byte and 4 GiB (4 << 30 = 4,294,967,296
    // bytes).
    QVERIFY2(memory > 0 && memory <= (qint64(4) << 30), qPrintable(QString::number(memory)));
#endif
}

void TestOldBookImport::testKillDuringConversionLeavesOldOrNew() {
    REQUIRE_FIXTURES();
    const QByteArray original = fileBytes(fixture("KDATA_jet4_pw.mdb"));
    // The fixed seed 1414 gives the same kill times on every run once span is measured.
    QRandomGenerator random(1414);
    int sawOld = 0;
    int sawNew = 0;
    // The first round runs to its end and gives the span over which later rounds are killed.
    qint64 span = 0;
    for (int round = 0; round < 25; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath("KDATA.mdb");
        writeBytes(path, original);
        QProcess driver;
        QElapsedTimer clock;
        clock.start();
        // The driver converts the file at path using the installed reader, as a separate process
        // that can be killed.
        driver.start(IMPORT_DRIVER_PATH, {path, store::jet::installedReaderProgram()});
        QVERIFY(driver.waitForStarted());
        // Round 0 runs to completion within 60 s with exit code 0. Its elapsed milliseconds become
        // span.
        if (round == 0) {
            QVERIFY(driver.waitForFinished(60000));
            QCOMPARE(driver.exitCode(), 0);
            span = clock.elapsed();
        } else {
            // Later rounds kill the driver after a random 0 to span ms, so kills land throughout
            // the conversion.
            QTest::qWait(int(random.bounded(span + 1)));
            driver.kill();
            driver.waitForFinished();
        }

        // After every kill the folder holds either the untouched Jet file or a complete conversion
        // with the kept original, never anything in between.
        if (store::jet::isJetFile(path)) {
            QCOMPARE(fileBytes(path), original);
            ++sawOld;
        } else {
            compareRecords(storedRecords(path, "パス123"), expectedRecords());
            QCOMPARE(fileBytes(dir.filePath(keptName)), original);
            ++sawNew;
        }
    }
    // The counts are only reported. Neither sawOld nor sawNew is required to be non-zero.
    qInfo("conversion %lld ms; after a kill the old file %d times, the new one %d times", span,
          sawOld, sawNew);
}

void TestOldBookImport::testCommandLineConvertsIntoTheApplicationDirectory() {
    REQUIRE_FIXTURES();
    // The program in an application directory of its own, with the reader beside it.
    QTemporaryDir dir;
    // The program and its reader are copied side by side into a temporary directory, which becomes
    // the application directory.
    const QString program = dir.filePath("mirte");
    QVERIFY(QFile::copy(MIRTE_PROGRAM_PATH, program));
    QVERIFY(QFile::copy(JET_READER_PATH, dir.filePath("mirte-jet-reader")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME and HOME point into the temporary directory, so the settings file is written
    // there. LANG makes the program's output UTF-8 for decoding below.
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("HOME", dir.path());
    environment.insert("LANG", "C.UTF-8");

    // The input is written to stdin and the channel closed, so the password read sees end of
    // input. Output overwrites *output on each run, and stdout and stderr are merged.
    auto run = [&](const QByteArray& input, QString* output) {
        QProcess mirte;
        mirte.setProcessEnvironment(environment);
        mirte.setProcessChannelMode(QProcess::MergedChannels);
        mirte.start(program, {"--import-old", fixture("KDATA_jet4_pw.mdb")});
        mirte.write(input);
        mirte.closeWriteChannel();
        mirte.waitForFinished(60000);
        *output = QString::fromUtf8(mirte.readAll());
        return mirte.exitCode();
    };
    QString output;
    // A wrong password gives exit code 1 and creates no KDATA.mdb.
    QCOMPARE(run("password\n", &output), 1);
    QVERIFY2(output.contains("パスワードが違います。"), qPrintable(output));
    QVERIFY(!QFileInfo::exists(dir.filePath("KDATA.mdb")));

    // The right password gives exit code 0, and the output never echoes it.
    QCOMPARE(run("パス123\n", &output), 0);
    QVERIFY2(output.contains("8件の予定を変換しました。"), qPrintable(output));
    QVERIFY(!output.contains("パス123"));
    compareRecords(storedRecords(dir.filePath("KDATA.mdb"), "パス123"), expectedRecords());
    // The settings file must exist under the redirected config directory.
    QVERIFY(QFile(dir.filePath("config/RUDURADI_DA.conf")).open(QIODevice::ReadOnly));

    const QByteArray converted = fileBytes(dir.filePath("KDATA.mdb"));
    // A second conversion into a directory that already has KDATA.mdb is refused with exit code 1
    // and leaves the file byte for byte as it was.
    QCOMPARE(run("パス123\n", &output), 1);
    QVERIFY2(output.contains("上書きはしません"), qPrintable(output));
    QCOMPARE(fileBytes(dir.filePath("KDATA.mdb")), converted);
}

QTEST_MAIN(TestOldBookImport)
#include "test_old_book_import.moc"
