#pragma once

// Drives the entry window as a user would: finds its controls by their names and captions,
// clicks, types and moves the focus. Used by the entry window's test programs.

#include "AppDirFixture.h"
#include "MessageBoxScript.h"
#include "StoreFixtures.h"
#include "Typing.h"
#include "WindowHelpers.h"
#include "common/Globals.h"
#include "store/Database.h"
#include "ui/WindowRegistry.h"
#include "windows/entry/S_WRITE.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace entry_test {

inline const QString APP_TITLE = QStringLiteral("ミルテ手帳");
inline const QString SAVE_MESSAGE =
    QStringLiteral("前の「▼」入力が正常に出来なかったので\r\nもう一度やり直して下さい。\r\n"
                   "何かデータを入力するか取消すか一度終了して下さい。");
inline const QString DATE_BOX_MESSAGE =
    QStringLiteral("前の「▼」入力が正常に出来なかったので\r\nもう一度やり直して下さい。\r\n"
                   "何かデータを入力するか一度終了して下さい。");
inline const QString ADD_MESSAGE =
    QStringLiteral("正常に追加出来なかったので\r\nもう一度やり直して下さい。");
inline const QString DELETE_QUESTION = QStringLiteral("データを削除しますか？");

// What the date box says of a typed text that is no date.
inline QString notADateMessage(const QString& typed) {
    return QStringLiteral("「") + typed +
           QStringLiteral("」は日付として読めません。例：2026/12/13、R8.12.13、令和8年12月13日");
}

// A first search key that the book below refuses to store.
inline const QString REFUSED_KEY = QStringLiteral("拒否");

// Makes the book refuse to store REFUSED_KEY into a record, as a column refuses a value it
// cannot take: every save, move or commit that carries the user's edit of it fails.
inline void refuseKeyOnUpdate(const QString& path, const QString& password) {
    store::Database::open(path, password)
        ->exec(QStringLiteral("CREATE TRIGGER refuse_key BEFORE UPDATE ON スケジュール帳 "
                              "WHEN NEW.検索キー１ = '") +
               REFUSED_KEY + QStringLiteral("' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
}

// The column values of a stored record, by name.
struct Stored {
    QVariantList values;
    bool exists() const { return !values.isEmpty(); }
    QVariant date() const { return values.value(1); }
    QVariant title() const { return values.value(2); }
    QVariant key1() const { return values.value(3); }
    QVariant key2() const { return values.value(4); }
    QVariant text() const { return values.value(5); }
};

struct EntryForm {
    S_WRITE* window = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* DBCombo3 = nullptr;
    QComboBox* DBCombo4 = nullptr;
    QComboBox* DBCombo2 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCalendarWidget* Calendar1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text3 = nullptr;

    // Opens the window as the main window's button does and waits until it is active (its
    // activation sequence has run then).
    static EntryForm open() {
        EntryForm form;
        form.window = ui::showWindowNormal<S_WRITE>();
        if (!QTest::qWaitForWindowActive(form.window))
            qWarning("the entry window did not become active");
        auto find = [&form]<class W>(W*& control, const char* name) {
            control = form.window->findChild<W*>(QLatin1String(name));
        };
        find(form.Label1, "Label1");
        find(form.DBCombo3, "DBCombo3");
        find(form.DBCombo4, "DBCombo4");
        find(form.DBCombo2, "DBCombo2");
        find(form.Text2, "Text2");
        find(form.Check1, "Check1");
        find(form.Calendar1, "Calendar1");
        find(form.Text1, "Text1");
        find(form.Text3, "Text3");
        return form;
    }

    QAbstractButton* button(const QString& caption) const {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->text() == caption)
                return b;
        qWarning("no button %s", qPrintable(caption));
        return nullptr;
    }
    void click(const QString& caption) const { QTest::mouseClick(button(caption), Qt::LeftButton); }

    qint64 currentId() const { return Label1->text().toLongLong(); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    // The name of the window's control that has the focus (a combo's or calendar's own part
    // counts as the control).
    QString focusName() const {
        QWidget* f = focus();
        while (f && (f->objectName().isEmpty() || f->objectName().startsWith(QLatin1String("qt_"))))
            f = f->parentWidget();
        return f ? f->objectName() : QString();
    }
    bool hasFocus(QWidget* control) const {
        QWidget* f = focus();
        return f && (f == control || control->isAncestorOf(f));
    }

    // The user clicks into a box (entering it runs its rule when it had not the focus).
    void clickInto(QWidget* control) const {
        QWidget* target = control;
        if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            target = text->viewport();
        if (auto* combo = qobject_cast<QComboBox*>(control))
            target = combo->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
    }
    // Clicks into the box and replaces its text by typing.
    void typeInto(QComboBox* combo, const QString& text) const {
        clickInto(combo);
        combo->lineEdit()->selectAll();
        fixtures::typeText(combo->lineEdit(), text);
    }
    void typeInto(QLineEdit* box, const QString& text) const {
        clickInto(box);
        box->selectAll();
        fixtures::typeText(box, text);
    }
    void typeInto(QPlainTextEdit* box, const QString& text) const {
        clickInto(box);
        box->selectAll();
        fixtures::typeText(box, text);
    }
    // Types a date into the date box and leaves it with a key (Enter or Tab).
    void enterDate(const QString& text, Qt::Key key = Qt::Key_Return) const {
        typeInto(Text3, text);
        QTest::keyClick(Text3, key);
    }
    // Clicks a day of the calendar.
    void pickDay(const QDate& day) const {
        Calendar1->setCurrentPage(day.year(), day.month());
        auto* days = Calendar1->findChild<QTableView*>();
        // The calendar marks the day under the cursor as its current cell once selected.
        Calendar1->setSelectedDate(day);
        const QRect cell = days->visualRect(days->currentIndex());
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static QStringList items(const QComboBox* combo) {
        QStringList values;
        for (int i = 0; i < combo->count(); ++i)
            values.append(combo->itemText(i));
        return values;
    }
};

inline Stored stored(qint64 id) {
    return {fixtures::storedRecord(DB_NAME, DB_PAS, id)};
}

inline QString isoToday() {
    return QDate::currentDate().toString(Qt::ISODate);
}

inline QString longToday() {
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace entry_test
