// The program speaks Japanese whatever the machine's locale: Qt's own buttons and dialogs
// come from its Japanese translation, and calendars name months and days in Japanese. Shown
// as the program shows them, with the real boxes and dialogs. Every caption of every window
// fits inside its control with a margin.
#include "EntryWindowDriver.h"

#include "ui/ActivationTracker.h"
#include "ui/CaptionFit.h"
#include "ui/Dialogs.h"
#include "ui/JapaneseLanguage.h"
#include "windows/browse/DisplaySettingsFile.h"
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
#include <QFontDialog>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <functional>

// QFETCH needs the column's type registered with the meta-type system, and the caption test's data
// column holds std::function factories.
Q_DECLARE_METATYPE(std::function<QWidget*()>)

namespace {

// How wide a text comes out when painted in `font`: the painter may round each letter's
// advance where the font's measures do not.
qreal paintedWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    // The image is twice the measured advance plus 64 wide, so ink that overhangs the measured
    // advance still lands inside it; the baseline sits at ascent plus 4 in a height of plus 8,
    // leaving room above and below.
    QImage image(qCeil(metrics.horizontalAdvance(text) * 2) + 64, qCeil(metrics.height()) + 8,
                 QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent means any pixel with nonzero alpha is ink from the text.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(0, metrics.ascent() + 4), text);
    painter.end();
    // Each row is scanned only from the current right edge onwards, since only ink further right
    // can move it; the result is one past the rightmost inked column, so a last ink pixel at x 119
    // gives 120, and an empty text gives 0.
    int right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = right; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                right = x + 1;
    return right;
}

} // namespace

using namespace entry_test;

class TestJapaneseTexts : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test, so the tracker is in place before any window opens, and a false
    // return from useJapanese stops the whole run with the given message.
    void initTestCase() {
        ui::ActivationTracker::install();
        QVERIFY2(ui::useJapanese(*qApp), "qtbase_ja.qm is missing (scripts/install-deps)");
    }

    // The delete question the help explains with 「はい」.
    void testDeleteQuestionAnswersInJapanese() {
        AppDirFixture app;
        // DB_NAME must point at this fixture's book before the form opens, since the form reads
        // its entries from it.
        DB_NAME = app.databasePath();
        const QVector<qint64> ids =
            fixtures::insertRecords(DB_NAME, {}, {{QDate(2026, 3, 1), "会議", "", "", ""}});
        const EntryForm form = EntryForm::open();
        QString title;
        QStringList buttons;
        // The timer is set before the click because the click runs the question's modal loop and
        // does not return until the box closes; the 50 ms timer fires inside that loop.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            // Answering No ends the modal loop, which lets form.click return.
            box->button(QMessageBox::No)->click();
        });
        form.click(QStringLiteral("削除"));
        QCOMPARE(title, QStringLiteral("選択表示"));
        // Sorting makes the check independent of the order the style lays the buttons out in.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));
        // いいえ keeps the record.
        QVERIFY(stored(ids[0]).exists());
        form.window->close();
    }

    // The colour and font dialogs of the display settings.
    void testColourAndFontDialogsInJapanese_data() {
        // Each row names the caption of the settings button to press and the title its dialog must
        // carry.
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
        // Every button with the row's caption is clicked; the timer above reads and rejects the
        // dialog while the click is still inside its modal loop.
        for (QPushButton* button : settings->findChildren<QPushButton*>())
            if (button->text() == command)
                QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(shownTitle, title);
        // contains rather than an exact list, because the box may hold further buttons besides
        // these two.
        QVERIFY2(buttons.contains(QStringLiteral("キャンセル")), qPrintable(buttons.join(',')));
        QVERIFY2(buttons.contains(QStringLiteral("OK")), qPrintable(buttons.join(',')));
        settings->close();
    }

    // The font dialog opens on the face and size the preview shows, also when the
    // settings name a face that is not installed, and its sample is Japanese.
    void testFontDialogOpensOnTheShownFont_data() {
        QTest::addColumn<QString>("fontName");
        QTest::newRow("an installed face") << "Noto Serif CJK JP";
        // For a face that is not installed the window shows a substitute, so the dialog is
        // compared against the family the preview resolves to, not the name that was written.
        QTest::newRow("a face not installed") << "ＭＳ 明朝";
    }
    void testFontDialogOpensOnTheShownFont() {
        QFETCH(QString, fontName);
        AppDirFixture app;
        KAKUDAI_PATH = app.path(QStringLiteral("KAKUDAI.DAT"));
        display::DisplaySettings settings;
        settings.fontName = fontName;
        // Sizes are stored in FONT_SIZE_UNIT steps, so 14 units of it must come back as a point
        // size of 14.
        settings.fontSize = 14 * display::FONT_SIZE_UNIT;
        QVERIFY(display::writeDisplaySettings(KAKUDAI_PATH, settings));
        auto* window = ui::showWindowNormal<KAKUDAI_SET>();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // QFontInfo reports the family actually used for drawing, which is the one the dialog is
        // expected to open on.
        const QString shownFamily = QFontInfo(window->Text1->font()).family();
        QFont offered;
        QString sample;
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            offered = dialog->currentFont();
            // The sample field is found by the object name Qt gives it inside its font dialog.
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (edit->objectName() == QStringLiteral("qt_fontDialog_sampleEdit"))
                    sample = edit->text();
            dialog->reject();
        });
        QTest::mouseClick(window->Command5, Qt::LeftButton);
        QCOMPARE(offered.family(), shownFamily);
        QCOMPARE(offered.pointSize(), 14);
        QCOMPARE(sample, ui::FONT_SAMPLE_TEXT);
        window->close();
    }

    void testEveryCaptionFitsWithAMargin_data() {
        QTest::addColumn<std::function<QWidget*()>>("open");
        // The null pointer serves only to deduce W; the returned factory delays building the
        // window until the row runs, inside that row's own fixture.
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
            // DB_PASWARD is built and shown directly instead, with WA_DeleteOnClose so that the
            // close at the end of the test frees it.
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
            // Removes each & that has a character after it, the mnemonic marker: 削除(&D) becomes
            // 削除(D), and && becomes &.
            caption.remove(QRegularExpression(QStringLiteral("&(?=.)")));
            // Blank captions and controls hidden within the window are skipped.
            if (caption.trimmed().isEmpty() || !control->isVisibleTo(window))
                return;
            // The part of the control inside its window.
            const QRect shown =
                QRect(control->pos(), control->size()) & control->parentWidget()->rect();
            // The larger of the measured and the painted width is used, then a margin and the
            // frame are added on each side: a 60 px caption on a button, whose frame is 1, needs
            // 60 + 2 × (CAPTION_MARGIN + 1).
            const qreal needed = qMax(QFontMetricsF(control->font()).horizontalAdvance(caption),
                                      paintedWidth(control->font(), caption)) +
                                 2 * (ui::CAPTION_MARGIN + frame);
            // The half pixel of slack absorbs fractional widths compared against whole-pixel
            // control sizes.
            QVERIFY2(needed <= shown.width() + 0.5,
                     qPrintable(caption +
                                QStringLiteral(" needs %1 of %2").arg(needed).arg(shown.width())));
        };
        // The title bar shows the whole title.
        QVERIFY2(window->frameGeometry().width() >= ui::titleWidth(window),
                 qPrintable(window->windowTitle()));
        for (QPushButton* button : window->findChildren<QPushButton*>())
            check(button, button->text(), 1);
        for (QLabel* label : window->findChildren<QLabel*>())
            if (!dynamic_cast<ui::BoundLabel*>(label))
                check(label, label->text(), 0);
        window->close();
    }

    void testCalendarsInJapanese() {
        QCalendarWidget calendar;
        // The page is set before the calendar shows, so the first header drawn is December 2026.
        calendar.setCurrentPage(2026, 12);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        // A calendar given no locale of its own takes the default one, so this checks the locale
        // in force for the whole run.
        QCOMPARE(calendar.locale().language(), QLocale::Japanese);
        // QLocale numbers days from Monday as 1, so day 7 is Sunday.
        QCOMPARE(calendar.locale().dayName(7, QLocale::ShortFormat), QStringLiteral("日"));
        // The page is headed year first: 2026年 12月.
        auto* year = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(year && month);
        QCOMPARE(year->text(), QStringLiteral("2026年"));
        QCOMPARE(month->text(), QStringLiteral("12月"));
        // The year button must stand to the left of the month button.
        QVERIFY(year->x() < month->x());
        // Turning to the next year must relabel the existing year button, not only the first page.
        calendar.setCurrentPage(2027, 1);
        QCOMPARE(year->text(), QStringLiteral("2027年"));
    }

    // The program, the report program and the help write フォルダー and ください, as one
    // program would; only the messages the old program's users know word for word keep 下さい.
    void testOneSpellingThroughout() {
        // Only these exact sentences may keep 下さい; they are cut from each file's text before the
        // checks below run.
        const QStringList knownWordForWord = {
            QStringLiteral("容量などを確認して下さい。"),
            QStringLiteral("もう一度やり直して下さい。"),
            QStringLiteral("何かデータを入力するか取消すか一度終了して下さい。"),
            QStringLiteral("何かデータを入力するか一度終了して下さい。"),
            QStringLiteral("詳しくは、ヘルプを参照して下さい。")};
        // Two path parts are dropped from the help file's path, so /x/help/MIRTE.html gives /x; if
        // the file is not found, the path is empty and the check below fails.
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
                // Static, so the pattern is compiled once for all files; it matches フォルダ only
                // where no ー follows it.
                static const QRegularExpression folderWithoutBar(QStringLiteral("フォルダ(?!ー)"));
                QVERIFY2(!text.contains(folderWithoutBar), qPrintable(path + ": フォルダ"));
                QVERIFY2(!text.contains(QStringLiteral("下さい")), qPrintable(path + ": 下さい"));
            }
        }
        // More than 50 files must have been read, so a walk that finds almost nothing cannot pass
        // by checking nothing.
        QVERIFY(files > 50);
    }
};

QTEST_MAIN(TestJapaneseTexts)
#include "test_japanese_texts.moc"
