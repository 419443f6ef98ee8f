// The program speaks Japanese whatever the machine's locale: Qt's own buttons and dialogs
// come from its Japanese translation, and calendars name months and days in Japanese. Shown
// as the program shows them, with the real boxes and dialogs. Every caption of every window
// fits inside its control with a margin.
#include "EntryWindowDriver.h"

#include "ui/ActivationTracker.h"
#include "ui/CaptionFit.h"
#include "ui/JapaneseLanguage.h"
#include "windows/browse/KAKUDAI_SET.h"
#include "windows/browse/KAKU_GREP.h"
#include "windows/browse/S_PRN.h"
#include "windows/main/I_VER.h"
#include "windows/main/S_MAIN.h"
#include "windows/password/DB_PASWARD.h"
#include "windows/password/DB_PASWARD_SET.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <functional>

Q_DECLARE_METATYPE(std::function<QWidget*()>)

using namespace entry_test;

class TestJapaneseTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ui::ActivationTracker::install();
        QVERIFY2(ui::useJapanese(*qApp), "qtbase_ja.qm is missing (scripts/install-deps)");
    }

    // The delete question the help explains with 「はい」.
    void testDeleteQuestionAnswersInJapanese() {
        AppDirFixture app;
        DB_NAME = app.databasePath();
        const QVector<qint64> ids =
            fixtures::insertRecords(DB_NAME, {}, {{QDate(2026, 3, 1), "会議", "", "", ""}});
        const EntryForm form = EntryForm::open();
        QString title;
        QStringList buttons;
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            box->button(QMessageBox::No)->click();
        });
        form.click(QStringLiteral("削除"));
        QCOMPARE(title, QStringLiteral("選択表示"));
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
        // いいえ keeps the record.
        QVERIFY(stored(ids[0]).exists());
        form.window->close();
    }

    // The colour and font dialogs of the display settings.
    void testColourAndFontDialogsInJapanese_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("背景色") << "背景色"
                                << "色を選択";
        QTest::newRow("フォント") << "フォント"
                                  << "フォントの選択";
    }
    void testColourAndFontDialogsInJapanese() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        AppDirFixture app;
        KAKUDAI_PATH = app.path(QStringLiteral("KAKUDAI.DAT"));
        auto* settings = ui::showWindowNormal<KAKUDAI_SET>();
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QString shownTitle;
        QStringList buttons;
        QTimer::singleShot(50, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            shownTitle = dialog->windowTitle();
            auto* box = dialog->findChild<QDialogButtonBox*>();
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            static_cast<QDialog*>(dialog)->reject();
        });
        for (QPushButton* button : settings->findChildren<QPushButton*>())
            if (button->text() == command)
                QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shownTitle, title);
        QVERIFY2(buttons.contains(QStringLiteral("キャンセル")), qPrintable(buttons.join(',')));
        QVERIFY2(buttons.contains(QStringLiteral("OK")), qPrintable(buttons.join(',')));
        settings->close();
    }

    void testEveryCaptionFitsWithAMargin_data() {
        QTest::addColumn<std::function<QWidget*()>>("open");
        const auto window = []<class W>(W*) {
            return std::function<QWidget*()>([] { return ui::showWindowNormal<W>(); });
        };
        QTest::newRow("S_MAIN") << window(static_cast<S_MAIN*>(nullptr));
        QTest::newRow("I_VER") << window(static_cast<I_VER*>(nullptr));
        QTest::newRow("S_WRITE") << window(static_cast<S_WRITE*>(nullptr));
        QTest::newRow("S_PRN") << window(static_cast<S_PRN*>(nullptr));
        QTest::newRow("KAKU_GREP") << window(static_cast<KAKU_GREP*>(nullptr));
        QTest::newRow("KAKUDAI_SET") << window(static_cast<KAKUDAI_SET*>(nullptr));
        QTest::newRow("DB_PASWARD_SET") << window(static_cast<DB_PASWARD_SET*>(nullptr));
        QTest::newRow("DB_PASWARD") << std::function<QWidget*()>([] {
            auto* prompt = new DB_PASWARD;
            prompt->setAttribute(Qt::WA_DeleteOnClose);
            prompt->show();
            return prompt;
        });
    }
    void testEveryCaptionFitsWithAMargin() {
        QFETCH(std::function<QWidget*()>, open);
        AppDirFixture app;
        DB_NAME = app.databasePath();
        KAKUDAI_PATH = app.path(QStringLiteral("KAKUDAI.DAT"));
        MessageBoxScript boxes;
        QWidget* window = open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto check = [&](QWidget* control, QString caption, int frame) {
            caption.remove(QRegularExpression(QStringLiteral("&(?=.)")));
            if (caption.trimmed().isEmpty() || !control->isVisibleTo(window))
                return;
            // The part of the control inside its window.
            const QRect shown =
                QRect(control->pos(), control->size()) & control->parentWidget()->rect();
            const qreal needed = QFontMetricsF(control->font()).horizontalAdvance(caption) +
                                 2 * (ui::CAPTION_MARGIN + frame);
            QVERIFY2(needed <= shown.width() + 0.5,
                     qPrintable(caption +
                                QStringLiteral(" needs %1 of %2").arg(needed).arg(shown.width())));
        };
        for (QPushButton* button : window->findChildren<QPushButton*>())
            check(button, button->text(), 1);
        for (QLabel* label : window->findChildren<QLabel*>())
            if (!dynamic_cast<ui::BoundLabel*>(label))
                check(label, label->text(), 0);
        window->close();
    }

    void testCalendarsInJapanese() {
        QCalendarWidget calendar;
        calendar.setCurrentPage(2026, 12);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        QCOMPARE(calendar.locale().language(), QLocale::Japanese);
        QCOMPARE(calendar.locale().dayName(7, QLocale::ShortFormat), QStringLiteral("日"));
        // The page is headed year first: 2026年 12月.
        auto* year = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(year && month);
        QCOMPARE(year->text(), QStringLiteral("2026年"));
        QCOMPARE(month->text(), QStringLiteral("12月"));
        QVERIFY(year->x() < month->x());
        calendar.setCurrentPage(2027, 1);
        QCOMPARE(year->text(), QStringLiteral("2027年"));
    }

    // The program, the report program and the help write フォルダー and ください, as one
    // program would; only the messages the old program's users know word for word keep 下さい.
    void testOneSpellingThroughout() {
        const QStringList knownWordForWord = {
            QStringLiteral("容量などを確認して下さい。"),
            QStringLiteral("もう一度やり直して下さい。"),
            QStringLiteral("何かデータを入力するか取消すか一度終了して下さい。"),
            QStringLiteral("何かデータを入力するか一度終了して下さい。"),
            QStringLiteral("詳しくは、ヘルプを参照して下さい。")};
        const QString root = QFINDTESTDATA("../help/MIRTE.html").section('/', 0, -3);
        QVERIFY2(!root.isEmpty(), "the sources are not beside the tests");
        int files = 0;
        for (const char* folder : {"src", "report", "help"}) {
            QDirIterator it(root + '/' + folder, {"*.cpp", "*.h", "*.html"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QString text = QString::fromUtf8(file.readAll());
                ++files;
                for (const QString& message : knownWordForWord)
                    text.remove(message);
                static const QRegularExpression folderWithoutBar(QStringLiteral("フォルダ(?!ー)"));
                QVERIFY2(!text.contains(folderWithoutBar), qPrintable(path + ": フォルダ"));
                QVERIFY2(!text.contains(QStringLiteral("下さい")), qPrintable(path + ": 下さい"));
            }
        }
        QVERIFY(files > 50);
    }
};

QTEST_MAIN(TestJapaneseTexts)
#include "test_japanese_texts.moc"
