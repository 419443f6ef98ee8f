// A protected schedule book gives nothing away: after the program has started, taken the
// password, stored entries, shown one enlarged, changed the password and started again, no file
// it wrote (the database, its backup copy, the display settings file, the settings entry, any
// temporary file) holds the text of an entry, the password or the key derived from it, in any
// encoding, and no message the program printed holds any of them.
#include "AppDirFixture.h"
#include "EntryWindowDriver.h"
#include "MessageBoxScript.h"
#include "StartupDriver.h"

#include "app/Startup.h"
#include "store/BookKey.h"
#include "store/Database.h"
#include "ui/ActivationTracker.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/password/DB_PASWARD.h"

#include <QDateTime>
#include <QDirIterator>
#include <QPushButton>
#include <QStringEncoder>
#include <QTimer>

using namespace entry_test;

namespace {

// Each secret with a part in ASCII that survives any encoding.
struct Secret {
    QString text;
    QString ascii;
};
const Secret MARKER{QStringLiteral("MARKER-5b2e 極秘の人事会議"), QStringLiteral("MARKER-5b2e")};
const Secret PASSWORD{QStringLiteral("合言葉;pwd='SECRETPW-91c4'"),
                      QStringLiteral("SECRETPW-91c4")};
const Secret NEW_PASSWORD{QStringLiteral("新しい鍵 NEWPW-77d0"), QStringLiteral("NEWPW-77d0")};

// The forms a secret may take in a file: the whole text and its ASCII part, each in UTF-8,
// UTF-16 either way round and Shift-JIS.
QList<QByteArray> formsOf(const Secret& secret) {
    QList<QByteArray> forms;
    for (const QString& text : {secret.text, secret.ascii}) {
        for (const char* codec : {"UTF-8", "UTF-16LE", "UTF-16BE", "Shift_JIS"}) {
            QStringEncoder encoder(codec);
            forms.append(encoder.encode(text));
        }
    }
    return forms;
}

// The files in `folder` (and, when asked, its folders) written since `since` that hold any
// form of any of `secrets`.
QStringList filesHolding(const QString& folder, const QList<Secret>& secrets,
                         QDirIterator::IteratorFlags depth = QDirIterator::Subdirectories,
                         const QDateTime& since = {}) {
    QStringList holding;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, depth);
    while (files.hasNext()) {
        const QString path = files.next();
        const QFileInfo info(path);
        if ((since.isValid() && info.lastModified() < since) || info.size() > (64 << 20))
            continue;
        const QByteArray bytes = fileBytes(path);
        for (const Secret& secret : secrets) {
            for (const QByteArray& form : formsOf(secret)) {
                if (bytes.contains(form)) {
                    holding.append(path + QStringLiteral(": ") + secret.ascii);
                    break;
                }
            }
        }
    }
    return holding;
}

// Every message the program prints while the test runs.
QStringList printed;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    printed.append(message);
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::ActivationTracker::install(); }
    void testTheScanFindsWhatAPlainFileHolds();
    void testWrittenFilesHoldNoEntryAndNoPassword();
};

// The scan itself: the marker of an entry in a plain file, and the password in a text file
// as Shift-JIS, are found.
void TestSecrets::testTheScanFindsWhatAPlainFileHolds() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KDATA.mdb"));
    fixtures::createDatabase(path);
    fixtures::insertRecords(path, {}, {{QDate(2026, 3, 1), MARKER.text}});
    {
        QFile text(dir.filePath(QStringLiteral("note.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        QStringEncoder shiftJis("Shift_JIS");
        text.write(shiftJis.encode(PASSWORD.text));
    }
    const QStringList found = filesHolding(dir.path(), {MARKER, PASSWORD});
    QCOMPARE(found.size(), 2);
    QVERIFY(found[0].endsWith(MARKER.ascii) != found[1].endsWith(MARKER.ascii));
}

void TestSecrets::testWrittenFilesHoldNoEntryAndNoPassword() {
    const QDateTime start = QDateTime::currentDateTime().addSecs(-2);
    AppDirFixture app(AppDirFixture::Database::Encrypted, PASSWORD.text);
    printed.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    MessageBoxScript boxes;

    // First start: the prompt takes the password.
    QCOMPARE(fixtures::startTypingPassword(app.executablePath(), PASSWORD.text),
             StartResult::Running);
    QCOMPARE(DB_PAS, PASSWORD.text);
    // The keys derived from the passwords are as secret as the passwords.
    const QString firstKey = QString::fromLatin1(store::keys::handoverText(DB_NAME, PASSWORD.text));

    // Entries with the marker in every field, the second one added in the window.
    {
        const EntryForm form = EntryForm::open();
        form.enterDate(QStringLiteral("2026/3/1"));
        form.typeInto(form.DBCombo3, MARKER.text);
        form.typeInto(form.DBCombo4, MARKER.text);
        form.typeInto(form.DBCombo2, MARKER.text);
        form.typeInto(form.Text2, MARKER.text);
        form.click(QStringLiteral("追加"));
        form.typeInto(form.Text2, QStringLiteral("二件目 ") + MARKER.text);
        form.click(QStringLiteral("保存"));
        form.click(QStringLiteral("終了"));
    }
    QTRY_VERIFY(!ui::loadedWindow<S_WRITE>());
    QCOMPARE(fixtures::storedIds(DB_NAME, DB_PAS).size(), 2);

    // The enlarged view shows the text and writes the display settings file.
    KAKU_GREP* view = ui::showWindow<KAKU_GREP>();
    view->Text1->setPlainText(MARKER.text);
    QVERIFY(QTest::qWaitForWindowActive(view));
    QTRY_VERIFY(QFileInfo::exists(KAKUDAI_PATH));
    AppDirFixture::closeAllWindows();

    // A new password, and a second start that copies the database again.
    store::Database::open(DB_NAME, PASSWORD.text, {.exclusive = true})
        ->NewPassword(PASSWORD.text, NEW_PASSWORD.text);
    AppDirFixture::resetGlobals();
    QCOMPARE(fixtures::startTypingPassword(app.executablePath(), NEW_PASSWORD.text),
             StartResult::Running);
    const QString secondKey =
        QString::fromLatin1(store::keys::handoverText(DB_NAME, NEW_PASSWORD.text));
    AppDirFixture::closeAllWindows();
    qInstallMessageHandler(previous);
    QVERIFY(boxes.verifyAllShown());

    // Every file the program wrote: the application directory with its backup folder, the
    // settings store, and what it left in the temporary folder.
    QCOMPARE(firstKey.size(), 96);
    QVERIFY(secondKey.size() == 96 && secondKey != firstKey);
    const QList<Secret> secrets{MARKER,
                                PASSWORD,
                                NEW_PASSWORD,
                                {firstKey, firstKey.left(64)},
                                {secondKey, secondKey.left(64)}};
    QVERIFY(QFileInfo::exists(app.backupCopyPath()));
    QVERIFY(QFileInfo::exists(KAKUDAI_PATH));
    QVERIFY(QFileInfo::exists(app.settingsFile()));
    QCOMPARE(filesHolding(app.dir(), secrets), QStringList());
    QCOMPARE(filesHolding(QFileInfo(app.settingsFile()).absolutePath(), secrets), QStringList());
    QCOMPARE(filesHolding(QDir::tempPath(), secrets, QDirIterator::NoIteratorFlags, start),
             QStringList());
    // No message printed holds a secret, and the program's own arguments hold none.
    for (const QString& message : printed)
        for (const Secret& secret : secrets)
            QVERIFY2(!message.contains(secret.ascii), qPrintable(message));
    const QByteArray arguments = fileBytes(QStringLiteral("/proc/self/cmdline"));
    for (const Secret& secret : secrets)
        QVERIFY(!arguments.contains(secret.ascii.toLatin1()));
}

QTEST_MAIN(TestSecrets)
#include "test_secrets.moc"
