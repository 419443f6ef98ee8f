#pragma once

// Drives the browse window as a user does in the browse window tests: a schedule book with
// records around today, and the clicks, keys and typing that list, pick and search.
#include "AppDirFixture.h"
#include "StoreFixtures.h"
#include "Typing.h"
#include "WindowHelpers.h"

#include "common/Globals.h"
#include "store/DataConnection.h"
#include "ui/BoundWidgets.h"
#include "ui/Twips.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/browse/ScheduleGrid.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>

namespace browse {

inline QDate today() {
    return QDate::currentDate();
}

// The schedule book of the tests; record i has the ID i + 1 in a new file. Two records are
// dated today; titles, keys and texts repeat so that searches find several records.
inline QVector<fixtures::Record> scheduleBook() {
    const QDate t = today();
    return {
        {t, "会議", "営業", "東京", "定例会議\r\n十時から第一会議室"},
        {t.addDays(-2), "出張", "開発", "大阪", "新幹線で移動"},
        {t, "会議", "開発", "東京", "設計レビュー"},
        {{}, "来客", "営業", "  ", "受付に連絡"},
        {t.addDays(3), "O'Neill面談", "人事 AND 採用", "名古屋", "面談の準備"},
        {t.addDays(-5), "会議", "営業", "大阪", ""},
    };
}

// A temporary application directory whose KDATA.mdb holds `records`, with the shared
// variables pointing at it.
struct Book {
    AppDirFixture app;
    QVector<fixtures::Record> records;
    QVector<qint64> ids;

    explicit Book(QVector<fixtures::Record> records = scheduleBook(),
                  AppDirFixture::Database kind = AppDirFixture::Database::Plain)
        : app(kind), records(std::move(records)) {
        APP_PATH = app.dir();
        DB_NAME = app.databasePath();
        KAKUDAI_PATH = app.path("KAKUDAI.DAT");
        DB_PAS = app.password();
        if (kind != AppDirFixture::Database::None)
            ids = fixtures::insertRecords(DB_NAME, DB_PAS, this->records);
        S_PRN::RELOAD_FLG = 0;
    }
    // The stored record with this ID, as the test wrote it.
    const fixtures::Record& record(qint64 id) const { return records[ids.indexOf(id)]; }
};

// Opens the browse window as the main window does and waits until it is active.
inline S_PRN* open() {
    S_PRN* window = ui::showWindowNormal<S_PRN>();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

// The IDs the grid lists, top to bottom.
inline QVector<qint64> listed(S_PRN* window) {
    QAbstractItemModel* model = window->DBGrid1->model();
    QVector<qint64> ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids.append(model->data(model->index(row, 0)).toLongLong());
    return ids;
}

inline QVector<qint64> sorted(QVector<qint64> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks a cell of the row (scrolled into view first).
inline void clickRow(S_PRN* window, int row) {
    ScheduleGrid* grid = window->DBGrid1;
    const QModelIndex cell = grid->model()->index(row, 2);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

inline void clickHeader(S_PRN* window, int column) {
    QHeaderView* header = window->DBGrid1->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Replaces what a search box holds by typing, as the user does (empty text: clears it). When
// the box completes the typed text from its list, Delete takes the completion away again.
inline void typeInto(ui::BoundComboBox* box, const QString& text) {
    QLineEdit* edit = box->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    fixtures::typeText(edit, text);
    if (edit->hasSelectedText())
        QTest::keyClick(edit, Qt::Key_Delete);
}

inline void search(S_PRN* window, const QString& title, const QString& key1, const QString& key2) {
    typeInto(window->DBCombo1, title);
    typeInto(window->DBCombo4, key1);
    typeInto(window->DBCombo2, key2);
    click(window->Command1);
}

// Moves the calendar's selection to `day` with the arrow keys (which only move it) and picks
// the day with a click on it or with Enter.
enum class Pick { Click, Enter };
inline void pickDay(S_PRN* window, const QDate& day, Pick pick = Pick::Click) {
    QCalendarWidget* calendar = window->Calendar1;
    auto* days = calendar->findChild<QTableView*>();
    days->setFocus();
    for (int steps = 0; calendar->selectedDate() != day && steps < 400; ++steps) {
        const qint64 ahead = calendar->selectedDate().daysTo(day);
        const Qt::Key key = ahead >= 7    ? Qt::Key_Down
                            : ahead > 0   ? Qt::Key_Right
                            : ahead <= -7 ? Qt::Key_Up
                                          : Qt::Key_Left;
        QTest::keyClick(days, key);
    }
    if (pick == Pick::Click) {
        QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                          days->visualRect(days->currentIndex()).center());
    } else {
        QTest::keyClick(days, Qt::Key_Return);
    }
}

} // namespace browse
