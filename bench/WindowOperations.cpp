#include "WindowOperations.h"

#include "CalendarTurns.h"
#include "Measure.h"
#include "Table.h"

#include "app/BackupCheck.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "store/BackupFolder.h"
#include "store/BookKey.h"
#include "store/DataConnection.h"
#include "store/Database.h"
#include "store/Dialect.h"
#include "store/Files.h"
#include "store/QueryCatalogue.h"
#include "store/StoreError.h"
#include "ui/ActivationTracker.h"
#include "ui/BoundWidgets.h"
#include "ui/MessageBox.h"
#include "ui/WindowRegistry.h"
#include "windows/browse/S_PRN.h"
#include "windows/browse/ScheduleGrid.h"
#include "windows/entry/S_WRITE.h"
#include "windows/password/DB_PASWARD.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <unistd.h>

namespace bench {

namespace {

// Lets pending events run, then deletes the windows that closed.
void settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void closeAllWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    settle();
}

// Runs the window events until the check of this start's backup copy has ended.
void waitForBackupCheck() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* check = window->findChild<app::BackupCheck*>())
            while (check->running())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// A record query's IDs stepped to the end as SQLite runs them, each read into `ids` when
// given; without it, the cost of the query alone.
double stepKeysetMs(store::Database& db, const store::Query& query,
                    std::vector<qint64>* ids = nullptr) {
    const QString sql = *store::dialect::keysetQuery(store::dialect::toSqlite(query.text));
    return timeMs([&] {
        if (ids)
            ids->clear();
        store::Statement statement = db.prepare(sql);
        statement.bindAll(query.values);
        while (statement.step()) {
            if (ids)
                ids->push_back(statement.columnInt64(0));
        }
    });
}

// The raw baseline of one indexed row statement.
double rawRowMs(store::Database& db, const QString& sql, const QVariantList& values) {
    return timeMs([&] {
        store::Statement statement = db.prepare(sql);
        statement.bindAll(values);
        while (statement.step()) {
        }
    });
}

qint64 lastId(store::Database& db) {
    store::Statement statement = db.prepare(QStringLiteral("SELECT max(ID) FROM スケジュール帳"));
    statement.step();
    return statement.columnInt64(0);
}

} // namespace

// The raw baseline of a record query: its IDs stepped to the end and each read into a vector
// whose memory is already there, the least any client of the query does.
double WindowOperations::rawKeysetMs(store::Database& db, const store::Query& query) {
    return stepKeysetMs(db, query, &rawIds_);
}

WindowOperations::WindowOperations(const QString& databasePath, const QString& password, int runs)
    : databasePath_(databasePath), password_(password), runs_(qMax(1, runs)) {
    ui::ActivationTracker::install();
    QApplication::setQuitOnLastWindowClosed(false);
    // The settings entry of this file's folder, never the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QFileInfo(databasePath).absolutePath() + QStringLiteral("/settings"));
    restoreGlobals();
}

WindowOperations::~WindowOperations() {
    ui::setMessageBoxHandler({});
    closeAllWindows();
}

void WindowOperations::restoreGlobals() {
    APP_PATH = QFileInfo(databasePath_).absolutePath();
    BACKUP_PATH = APP_PATH + QStringLiteral("/Back Up");
    HELP_FILE = APP_PATH + QStringLiteral("/MIRTE.HLP");
    DB_NAME = databasePath_;
    KAKUDAI_PATH = APP_PATH + QStringLiteral("/KAKUDAI.DAT");
    DB_PAS = password_;
    EDIT_ID = 0;
    // Each start asks for the password afresh, as in a new process.
    PAS_RESULT = 0;
}

void WindowOperations::measureStartup(Table& table) {
    QVector<double> program, promoted, baseline, derivation;
    const QString executable = APP_PATH + QStringLiteral("/mirte");
    const QString rawCopy = BACKUP_PATH + QStringLiteral("/raw-copy.mdb");
    // Both measured copies begin on a quiet disk: what earlier runs deleted or wrote is on it.
    const auto quietDisk = [this] {
        // Only the newest good copy stays from the run before: each run keeps a copy of the
        // whole book, 3.5 GB at a million entries.
        for (const QString& older : store::BackupFolder(BACKUP_PATH).goodCopies().mid(1))
            QFile::remove(older);
        ::sync();
    };
    const auto startOnce = [&] {
        closeAllWindows();
        // A changed book, as after a day's work: start-up copies and checks it (an unchanged
        // one is not copied again).
        store::files::setModifiedNs(databasePath_, QDateTime::currentMSecsSinceEpoch() * 1000000);
        // The password is given as soon as the prompt asks, so that start-up checks the copy
        // it took with it, as it does for the user. The prompt may come only after events ran
        // during the copy, so the answer waits for it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [this, &answer] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* prompt = qobject_cast<DB_PASWARD*>(window);
                if (prompt && prompt->isVisible()) {
                    answer.stop();
                    prompt->Text1->setText(password_);
                    prompt->Command1->click();
                    return;
                }
            }
        });
        if (!password_.isEmpty())
            answer.start(1);
        // Each start derives the key afresh, as a new process does.
        store::keys::forgetKeys();
        QElapsedTimer started;
        started.start();
        program.append(timeMs([&] {
            if (Main(executable) != StartResult::Running)
                throw std::runtime_error("start-up failed");
            QApplication::processEvents();
        }));
        // The copy is checked while the main window is there; it becomes the newest good copy
        // when the check ends.
        waitForBackupCheck();
        promoted.append(double(started.nsecsElapsed()) / 1e6);
        closeAllWindows();
        restoreGlobals();
    };
    const auto copyOnce = [&] {
        baseline.append(timeMs([&] {
            QProcess::execute(QStringLiteral("cp"), {databasePath_, rawCopy});
            QProcess::execute(QStringLiteral("sync"), {rawCopy});
            // The open of the start-up probe: without a password (an encrypted file refuses).
            try {
                store::Database::open(databasePath_, {});
            } catch (const store::StoreError&) {
            }
        }));
        QFile::remove(rawCopy);
    };
    // What a start spends deriving the key from the password, for a figure of its own.
    // The key stays known afterwards, as for the windows measured next.
    const auto deriveOnce = [&] {
        const QByteArray salt = store::keys::saltOfFile(databasePath_);
        store::keys::forgetKeys();
        derivation.append(timeMs([&] { store::keys::keyOf(salt, password_); }));
    };
    for (int run = 0; run < runs_; ++run) {
        // Which of the two goes first changes from run to run, so that neither always meets
        // the disk as the other left it.
        const std::function<void()> first =
            run % 2 == 0 ? std::function<void()>(startOnce) : copyOnce;
        const std::function<void()> second =
            run % 2 == 0 ? std::function<void()>(copyOnce) : startOnce;
        quietDisk();
        first();
        quietDisk();
        second();
        if (!password_.isEmpty())
            deriveOnce();
    }
    table.add(QStringLiteral("起動"), program, baseline);
    if (!derivation.isEmpty())
        table.add(QStringLiteral("（うち鍵の導出）"), derivation);
    table.add(QStringLiteral("起動 (バックアップ確定)"), promoted, baseline);
}

void WindowOperations::measureBrowsing(Table& table, store::Database& raw) {
    closeAllWindows();
    QVector<double> load, loadRaw;
    for (int run = 0; run < runs_; ++run) {
        ui::unloadWindow<S_PRN>();
        settle();
        load.append(timeMs([] {
            ui::showWindowNormal<S_PRN>();
            QApplication::processEvents();
        }));
        loadRaw.append(rawKeysetMs(raw, store::DAY_SQL(QDate::currentDate())));
    }
    table.add(QStringLiteral("一覧画面を開く（今日）"), load, loadRaw);
    S_PRN* browse = ui::loadedWindow<S_PRN>();
    measureMonthTurns(table, QStringLiteral("一覧画面 カレンダー月送り"), browse->Calendar1, raw,
                      runs_);
    measureUnmarkedMonthTurns(table, browse->Calendar1, runs_);

    QVector<double> all, allRaw, allStepped;
    // The baseline's own connection and vector reach their size first: the memory measured
    // below is the program's.
    rawKeysetMs(raw, store::BROWSE_ALL_SQL());
    const qint64 before = residentBytes();
    for (int run = 0; run < runs_; ++run) {
        all.append(timeMs([&] { click(browse->Command5); }));
        allRaw.append(rawKeysetMs(raw, store::BROWSE_ALL_SQL()));
        allStepped.append(stepKeysetMs(raw, store::BROWSE_ALL_SQL()));
    }
    const int listed = browse->Data1->rowCount();
    bytesPerEntry_ = listed > 0 ? double(residentBytes() - before) / listed : 0;
    table.add(QStringLiteral("全データ表示"), all, allRaw);
    table.add(QStringLiteral("（生の照会、IDを読まずに）"), allStepped);

    // Scrolling the whole list page by page, each page drawn at once.
    QScrollBar* bar = browse->DBGrid1->verticalScrollBar();
    const int step = qMax(1, bar->pageStep());
    const int pages = bar->maximum() / step + 1;
    const int stride = qMax(1, pages / 2000);
    QVector<double> pageMs;
    for (int page = 0; page < pages; page += stride) {
        pageMs.append(timeMs([&] {
            bar->setValue(page * step);
            browse->DBGrid1->viewport()->repaint();
        }));
    }
    table.add(QStringLiteral("グリッド1ページ（中央値）"), pageMs);
    table.addFigure({QStringLiteral("グリッド1ページ（最大）"),
                     pageMs.isEmpty() ? 0 : *std::max_element(pageMs.begin(), pageMs.end())});

    QHeaderView* header = browse->DBGrid1->horizontalHeader();
    for (int column = 0; column < 5; ++column) {
        const QString field = browse->DBGrid1->dataField(column);
        QVector<double> sort, sortRaw;
        for (int run = 0; run < runs_; ++run) {
            const QPoint middle(header->sectionViewportPosition(column) +
                                    header->sectionSize(column) / 2,
                                header->height() / 2);
            sort.append(timeMs([&] {
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
                QApplication::processEvents();
            }));
            sortRaw.append(rawKeysetMs(raw, store::SORT_ALL_SQL(field)));
        }
        table.add(QStringLiteral("並べ替え ") + field, sort, sortRaw);
    }

    struct Search {
        QString name, title, key1, key2;
    };
    const QVector<Search> searches = {
        {QStringLiteral("検索 タイトル"), QStringLiteral("件名7"), {}, {}},
        {QStringLiteral("検索 検索キー１"), {}, QStringLiteral("分類7"), {}},
        {QStringLiteral("検索 三つとも"), QStringLiteral("件名7"), QStringLiteral("分類7"),
         QStringLiteral("場所7")},
    };
    for (const Search& s : searches) {
        QVector<double> search, searchRaw;
        for (int run = 0; run < runs_; ++run) {
            browse->DBCombo1->setEditText(s.title);
            browse->DBCombo4->setEditText(s.key1);
            browse->DBCombo2->setEditText(s.key2);
            search.append(timeMs([&] { click(browse->Command1); }));
            searchRaw.append(
                rawKeysetMs(raw, store::SEARCH_ORDERED_SQL(store::SEARCH_SQL(
                                     store::SEARCH_CONDITION(s.title, s.key1, s.key2)))));
        }
        table.add(s.name, search, searchRaw);
    }
    closeAllWindows();
}

void WindowOperations::measureEntry(Table& table, store::Database& raw) {
    closeAllWindows();
    restoreGlobals();
    QVector<double> load, loadRaw;
    for (int run = 0; run < runs_; ++run) {
        ui::unloadWindow<S_WRITE>();
        settle();
        load.append(timeMs([] {
            ui::showWindowNormal<S_WRITE>();
            QApplication::processEvents();
        }));
        loadRaw.append(rawKeysetMs(raw, store::ENTRY_ALL_SQL()));
    }
    table.add(QStringLiteral("記入画面を開く"), load, loadRaw);
    S_WRITE* entry = ui::loadedWindow<S_WRITE>();
    measureMonthTurns(table, QStringLiteral("記入画面 カレンダー月送り"), entry->Calendar1, raw,
                      runs_);

    const QString readOne = QStringLiteral("SELECT * FROM スケジュール帳 WHERE ID = ?");
    QVector<double> last, next, rowRead;
    for (int run = 0; run < runs_; ++run) {
        click(entry->Command3);
        last.append(timeMs([&] { click(entry->Command6); }));
        click(entry->Command3);
        next.append(timeMs([&] { click(entry->Command5); }));
        rowRead.append(rawRowMs(raw, readOne, {lastId(raw)}));
    }
    table.add(QStringLiteral("最後"), last, rowRead);
    table.add(QStringLiteral("次"), next, rowRead);

    QVector<double> save, saveRaw;
    for (int run = 0; run < runs_; ++run) {
        entry->Text2->setPlainText(QStringLiteral("ベンチで書き換えた本文 %1").arg(run));
        save.append(timeMs([&] { click(entry->Command7); }));
        saveRaw.append(rawRowMs(raw,
                                QStringLiteral("UPDATE スケジュール帳 SET スケジュール = ? "
                                               "WHERE ID = ?"),
                                {QStringLiteral("生のSQLで書き換えた本文"), lastId(raw)}));
    }
    table.add(QStringLiteral("保存"), save, saveRaw);

    QVector<double> add, addRaw, remove, removeRaw;
    QVector<qint64> rawAdded;
    for (int run = 0; run < runs_; ++run) {
        add.append(timeMs([&] { click(entry->Command9); }));
        addRaw.append(
            rawRowMs(raw, QStringLiteral("INSERT INTO スケジュール帳 DEFAULT VALUES"), {}));
        rawAdded.append(raw.lastInsertId());
    }
    ui::setMessageBoxHandler([](QMessageBox::Icon, const QString&, const QString&,
                                QMessageBox::StandardButtons,
                                QMessageBox::StandardButton) { return QMessageBox::Yes; });
    for (int run = 0; run < runs_; ++run) {
        remove.append(timeMs([&] { click(entry->Command10); }));
        removeRaw.append(rawRowMs(raw, QStringLiteral("DELETE FROM スケジュール帳 WHERE ID = ?"),
                                  {rawAdded[run]}));
    }
    ui::setMessageBoxHandler({});
    table.add(QStringLiteral("追加"), add, addRaw);
    table.add(QStringLiteral("削除"), remove, removeRaw);
    closeAllWindows();
}

} // namespace bench
