// Data connections over real files: cursor moves, saving bound fields, adding, deleting,
// list sources and exclusive use.
#include "StoreFixtures.h"

#include "store/DataConnection.h"
#include "store/QueryCatalogue.h"
#include "store/StoreError.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using store::DataConnection;
using store::Query;
using store::StoreError;

namespace {

// Stands in for a text box bound to one column.
class FieldDouble : public store::BoundField {
public:
    explicit FieldDouble(QString column) : column_(std::move(column)) {}
    QString dataField() const override { return column_; }
    // Called by the connection to put a record's value in the box: the text becomes the value as
    // fieldText renders it, changed_ is cleared because the box now matches the record, and shows
    // counts each such call.
    void show(const QVariant& value) override {
        text_ = store::fieldText(value);
        changed_ = false;
        ++shows;
    }
    QString text() const override { return text_; }
    bool changed() const override { return changed_; }
    void clearChanged() override { changed_ = false; }
    // What the user or the window types into it.
    void type(const QString& text) {
        text_ = text;
        changed_ = true;
    }
    int shows = 0;

private:
    QString column_;
    QString text_;
    bool changed_ = false;
};

// Stands in for a list box fed from one column: setList keeps the last values the connection
// handed over in list.
class ListDouble : public store::ListField {
public:
    explicit ListDouble(QString column) : column_(std::move(column)) {}
    QString listField() const override { return column_; }
    void setList(const QStringList& values) override { list = values; }
    QStringList list;

private:
    QString column_;
};

} // namespace

// Each test runs on a new file in dir_, made by init with three records; ids_ holds their IDs in
// insertion order, and the tests index it as ids_[0..2].
class TestDataConnection : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;
    QVector<qint64> ids_;

    // A record connection with the entry window's fields.
    struct Form {
        DataConnection data;
        FieldDouble id{"ID"}, date{"日付"}, title{"タイトル"}, key1{"検索キー１"},
            key2{"検索キー２"}, text{"スケジュール"};
        // The fields are bound and the connection settings given before Refresh, which is last, so
        // the form starts with every field showing the first record of source.
        Form(const QString& path, const Query& source, bool readOnly = false) {
            for (FieldDouble* f : {&id, &date, &title, &key1, &key2, &text})
                data.bind(f);
            data.setConnect(store::DATA_CONNECT({}));
            data.setDatabaseName(path);
            data.setReadOnly(readOnly);
            data.setRecordSource(source);
            data.Refresh();
        }
    };

    // Reads the record straight from the file, with no password and without the connection, so it
    // shows what was committed; columns run ID, 日付, タイトル, 検索キー１, 検索キー２, スケジュール (0 to 5).
    QVariant stored(qint64 id, int column) {
        return fixtures::storedRecord(path_, {}, id).value(column);
    }

private slots:
    void init() {
        // dir_ lives as long as the test object, so each init takes a random file name to give
        // every test a file of its own.
        path_ = dir_.filePath(QString::number(QRandomGenerator::global()->generate()) + ".mdb");
        fixtures::createDatabase(path_);
        // A full record whose text has a CRLF line break, one with an empty key and text, and one
        // with no date and empty texts; later tests count on the third sorting first by date.
        ids_ = fixtures::insertRecords(
            path_, {},
            {{QDate(2026, 1, 5), "会議", "営業", "東京", "一行目\r\n二行目"},
             {QDate(2026, 1, 6), "出張", "", "大阪", ""},
             {{}, "", "", "", ""}});
    }

    void testRefreshShowsTheFirstRecord() {
        Form f(path_, store::ENTRY_ALL_SQL());
        QCOMPARE(f.id.text(), QString::number(ids_[0]));
        QCOMPARE(f.date.text(), QStringLiteral("2026/01/05"));
        QCOMPARE(f.title.text(), QStringLiteral("会議"));
        QCOMPARE(f.text.text(), QStringLiteral("一行目\r\n二行目"));
        // Through Recordset the ID comes back as a number, while the bound box holds its text.
        QCOMPARE(f.data.Recordset.Fields(0), QVariant(ids_[0]));
        QCOMPARE(f.data.Recordset.RecordCount(), 3);
    }

    void testEmptyResultLeavesEveryFieldEmpty() {
        Form f(path_, store::ENTRY_ALL_SQL());
        f.data.setRecordSource(store::ENTRY_ONE_SQL(999));
        f.data.Refresh();
        QCOMPARE(f.id.text(), QString());
        QCOMPARE(f.title.text(), QString());
        // An empty result puts the cursor at BOF and EOF at once, and every move or field read
        // after that throws.
        QVERIFY(f.data.Recordset.AtBOF() && f.data.Recordset.AtEOF());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.MoveFirst());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.MoveLast());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.MoveNext());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.MovePrevious());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.Fields(0));
    }

    void testMovesAtBothEnds() {
        Form f(path_, store::ENTRY_ALL_SQL());
        auto& rs = f.data.Recordset;
        // MovePrevious from the first record goes to BOF, which empties the bound fields; a second
        // MovePrevious throws, and MoveNext comes back to the first record.
        rs.MovePrevious();
        QVERIFY(rs.AtBOF() && !rs.AtEOF());
        QCOMPARE(f.id.text(), QString());
        QVERIFY_THROWS_EXCEPTION(StoreError, rs.MovePrevious());
        rs.MoveNext();
        QCOMPARE(f.id.text(), QString::number(ids_[0]));
        rs.MoveLast();
        QCOMPARE(f.id.text(), QString::number(ids_[2]));
        rs.MoveNext();
        QVERIFY(rs.AtEOF() && !rs.AtBOF());
        QVERIFY_THROWS_EXCEPTION(StoreError, rs.MoveNext());
        rs.MovePrevious();
        QCOMPARE(f.id.text(), QString::number(ids_[2]));
        rs.MoveFirst();
        QCOMPARE(f.title.text(), QStringLiteral("会議"));
    }

    void testMoveSavesChangedFields_data() {
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<QVariant>("storedDate");
        // The short, long and ISO forms of one day are all stored as "1999-12-01"; an empty box
        // stores NULL.
        QTest::newRow("short date") << "1999/12/1" << QVariant("1999-12-01");
        QTest::newRow("long date") << "1999年12月1日" << QVariant("1999-12-01");
        QTest::newRow("iso date") << "1999-12-01" << QVariant("1999-12-01");
        QTest::newRow("no date") << "" << QVariant();
    }
    void testMoveSavesChangedFields() {
        QFETCH(QString, typedDate);
        QFETCH(QVariant, storedDate);
        Form f(path_, store::ENTRY_ALL_SQL());
        f.title.type(QStringLiteral("新しい題 ' AND 1=1 --"));
        f.date.type(typedDate);
        // Leaving the record saves its changed fields first; the title with a quote and SQL words
        // must be stored exactly as typed.
        f.data.Recordset.MoveNext();
        QCOMPARE(stored(ids_[0], 2), QVariant("新しい題 ' AND 1=1 --"));
        QCOMPARE(stored(ids_[0], 1), storedDate);
        QCOMPARE(stored(ids_[0], 3), QVariant("営業")); // unchanged fields stay
        f.data.Recordset.MovePrevious();
        QCOMPARE(f.title.text(), QStringLiteral("新しい題 ' AND 1=1 --"));
    }

    void testATextThatIsNoDateStoresNothing() {
        Form f(path_, store::ENTRY_ALL_SQL());
        f.title.type(QStringLiteral("変更"));
        // Month 13 and day 40 make no date, so both the explicit save and the move throw, and the
        // title typed with it is not stored either.
        f.date.type(QStringLiteral("1999/13/40"));
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.UpdateRecord());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.MoveNext());
        QCOMPARE(stored(ids_[0], 2), QVariant("会議"));
        QCOMPARE(stored(ids_[0], 1), QVariant("2026-01-05"));
        // The failed move stays on the record, edits and all.
        QCOMPARE(f.id.text(), QString::number(ids_[0]));
        QCOMPARE(f.title.text(), QStringLiteral("変更"));
    }

    void testReseatingOnTheOnlyRecordSavesEdits() {
        Form f(path_, store::ENTRY_ONE_SQL(ids_[1]));
        auto& rs = f.data.Recordset;
        f.text.type(QStringLiteral("書いた文"));
        // On a one-record cursor, MovePrevious to BOF still leaves the record and so saves the
        // typed text; MoveFirst then reseats on the same record.
        rs.MovePrevious();
        QVERIFY(rs.AtBOF());
        rs.MoveFirst();
        QCOMPARE(f.id.text(), QString::number(ids_[1]));
        QCOMPARE(stored(ids_[1], 5), QVariant("書いた文"));
    }

    void testUpdateControlsDropsEdits() {
        Form f(path_, store::ENTRY_ALL_SQL());
        f.title.type(QStringLiteral("捨てる"));
        // UpdateControls shows the current record's stored values again and clears changed, so the
        // following move has nothing to save.
        f.data.UpdateControls();
        QCOMPARE(f.title.text(), QStringLiteral("会議"));
        QVERIFY(!f.title.changed());
        f.data.Recordset.MoveNext();
        QCOMPARE(stored(ids_[0], 2), QVariant("会議"));
    }

    void testAddNewAppendsToTheCursor() {
        Form f(path_, store::ENTRY_ONE_SQL(ids_[1]));
        auto& rs = f.data.Recordset;
        f.title.type(QStringLiteral("追加前の編集"));
        // AddNew and Update append a new empty record to the end of the cursor without moving to
        // it; the edit typed before stays pending until UpdateRecord. The cursor then holds 2
        // records: the one selected and the added one.
        rs.AddNew();
        rs.Update();
        QCOMPARE(f.id.text(), QString::number(ids_[1])); // the old record stays current
        f.data.UpdateRecord();
        QCOMPARE(stored(ids_[1], 2), QVariant("追加前の編集"));
        rs.MoveLast();
        const qint64 newId = f.id.text().toLongLong();
        QVERIFY(newId > ids_[2]);
        QCOMPARE(f.title.text(), QString());
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(fixtures::storedRecord(path_, {}, newId),
                 (QVariantList{newId, {}, {}, {}, {}, {}}));
    }

    void testAddToAnEmptyCursor() {
        Form f(path_, store::ENTRY_ONE_SQL(999));
        auto& rs = f.data.Recordset;
        rs.AddNew();
        rs.Update();
        // On an empty cursor with no typed text, UpdateRecord does nothing and does not throw.
        f.data.UpdateRecord(); // nothing current, nothing typed: nothing to do
        rs.MoveLast();
        QVERIFY(f.id.text().toLongLong() > ids_[2]);
        // Typed text with no record to hold it is refused, not dropped.
        f.data.setRecordSource(store::ENTRY_ONE_SQL(999));
        f.data.Refresh();
        f.text.type(QStringLiteral("消えては困る"));
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.UpdateRecord());
    }

    void testDelete() {
        Form f(path_, store::ENTRY_ALL_SQL());
        auto& rs = f.data.Recordset;
        rs.MoveNext();
        f.title.type(QStringLiteral("消える編集"));
        // Delete removes the current record along with its unsaved edit and leaves no current
        // record, so reading a field throws until the next move.
        rs.Delete();
        QVERIFY_THROWS_EXCEPTION(StoreError, rs.Fields(0));
        rs.MoveNext(); // the record after the deleted one
        QCOMPARE(f.id.text(), QString::number(ids_[2]));
        // Three deletes in turn: the middle record, the last one (after which MoveNext reaches
        // EOF), then the first, which MoveLast found as the only one left; the file ends empty.
        rs.Delete(); // the last one
        rs.MoveNext();
        QVERIFY(rs.AtEOF());
        rs.MoveLast();
        QCOMPARE(f.id.text(), QString::number(ids_[0]));
        rs.Delete(); // the only one
        rs.MoveNext();
        QVERIFY(rs.AtEOF());
        QVERIFY_THROWS_EXCEPTION(StoreError, rs.MoveLast());
        QCOMPARE(fixtures::storedIds(path_, {}), QVector<qint64>());
    }

    void testReadOnlyConnectionNeverWrites() {
        Form f(path_, store::BROWSE_ALL_SQL(), /*readOnly=*/true);
        f.title.type(QStringLiteral("書けない"));
        // On a read-only connection a move drops typed edits without storing them, while an
        // explicit UpdateRecord, AddNew or Delete throws.
        f.data.Recordset.MoveNext();
        QCOMPARE(stored(ids_[0], 2), QVariant("会議"));
        f.title.type(QStringLiteral("書けない"));
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.UpdateRecord());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.AddNew());
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Recordset.Delete());
        QCOMPARE(fixtures::storedIds(path_, {}), ids_);
    }

    void testListSourceFeedsItsListAndField() {
        DataConnection list;
        ListDouble titles(QStringLiteral("タイトル"));
        FieldDouble box(QStringLiteral("タイトル"));
        list.bindList(&titles);
        list.bind(&box);
        list.setConnect(store::DATA_CONNECT({}));
        list.setDatabaseName(path_);
        list.setRecordSource(store::TITLE_LIST_SQL());
        list.Refresh();
        // TITLE_LIST_SQL gives three titles here, the empty one among them; the box bound to the
        // same column shows the first entry of the list.
        QCOMPARE(titles.list.size(), 3);
        QVERIFY(titles.list.contains(QString()));
        QVERIFY(titles.list.contains(QStringLiteral("会議")));
        QCOMPARE(box.text(), titles.list.first());
        // Its values can never be written back.
        box.type(QStringLiteral("x"));
        list.Recordset.MoveNext();
        QVERIFY_THROWS_EXCEPTION(StoreError, list.UpdateRecord());
        QVERIFY_THROWS_EXCEPTION(StoreError, list.Recordset.AddNew());
    }

    // A refresh that fails leaves the grid on the records it showed: the old cursor, its
    // current record and the bound fields stay as they were, whether the engine refuses the
    // query or fails while the records are read (after some IDs of the new result came).
    void testFailedRefreshKeepsTheCursor_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("refused query") << "SELECT * FROM スケジュール帳 WHERE タイトル = 'a'b'";
        // The second record's ID makes the sum -2^63, whose absolute value is no integer.
        QTest::newRow("failure while reading")
            << "SELECT * FROM スケジュール帳 WHERE abs(%1 - ID - 9223372036854775807 - 1) >= 0 "
               "ORDER BY ID";
    }
    void testFailedRefreshKeepsTheCursor() {
        QFETCH(QString, source);
        Form f(path_, store::ENTRY_ALL_SQL());
        f.data.Recordset.MoveNext();
        int resets = 0;
        // Counts cursorReset signals, none of which may come from the failed Refresh.
        connect(&f.data, &DataConnection::cursorReset, this, [&] { ++resets; });
        f.data.setRecordSource(Query(source.arg(ids_[1])));
        QVERIFY_THROWS_EXCEPTION(StoreError, f.data.Refresh());
        QCOMPARE(resets, 0);
        QCOMPARE(f.data.Recordset.RecordCount(), 3);
        // Row 1 was current before the failed refresh and still is; the old rows stay readable
        // through rowValue, and moves still work on them.
        QCOMPARE(f.data.currentRow(), 1);
        QCOMPARE(f.id.text(), QString::number(ids_[1]));
        QCOMPARE(f.data.rowValue(2, QStringLiteral("ID")).toLongLong(), ids_[2]);
        f.data.Recordset.MoveLast();
        QCOMPARE(f.id.text(), QString::number(ids_[2]));
    }

    void testWrongPasswordFailsAtRefresh() {
        DataConnection data;
        data.setConnect(store::DATA_CONNECT(QStringLiteral("違う")));
        data.setDatabaseName(path_);
        data.setRecordSource(store::ENTRY_ALL_SQL());
        // A wrong password is not noticed when the connect string is set, only when Refresh opens
        // the file, and the connection stays closed.
        QVERIFY_THROWS_EXCEPTION(StoreError, data.Refresh());
        QVERIFY(!data.isOpen());
    }

    void testExclusiveConnectionAgainstShared() {
        DataConnection exclusive;
        exclusive.setExclusive(true);
        exclusive.setConnect(store::DATA_CONNECT({}));
        exclusive.setDatabaseName(path_);
        {
            Form f(path_, store::ENTRY_ALL_SQL());
            // While the Form holds a shared connection the exclusive open throws; once the Form is
            // gone it succeeds, and then opening a Form throws until Close.
            QVERIFY_THROWS_EXCEPTION(StoreError, exclusive.openAutomatically());
            QVERIFY(!exclusive.isOpen());
        }
        exclusive.openAutomatically();
        QVERIFY(exclusive.isOpen());
        QVERIFY_THROWS_EXCEPTION(StoreError, Form(path_, store::ENTRY_ALL_SQL()));
        exclusive.Close();
        Form again(path_, store::ENTRY_ALL_SQL());
    }

    void testCloseSavesPendingEdits() {
        Form f(path_, store::ENTRY_ALL_SQL());
        f.key2.type(QStringLiteral("閉じる前"));
        // Close saves pending edits before it closes.
        f.data.Close();
        QVERIFY(!f.data.isOpen());
        QCOMPARE(stored(ids_[0], 4), QVariant("閉じる前"));
    }

    void testGridRowsFollowTheCursor() {
        Form f(path_, store::SORT_ALL_SQL(QStringLiteral("日付")));
        // NULL days sort first.
        QCOMPARE(f.data.rowValue(0, QStringLiteral("ID")), QVariant(ids_[2]));
        QCOMPARE(f.data.rowValue(1, QStringLiteral("日付")), QVariant(QDate(2026, 1, 5)));
        // setCurrentRow moves the cursor and shows that row in the bound fields.
        f.data.setCurrentRow(2);
        QCOMPARE(f.title.text(), QStringLiteral("出張"));
        QCOMPARE(f.data.currentRow(), 2);
    }
};

// Runs the slots with no GUI application; the moc include builds the Q_OBJECT code for a class
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDataConnection)
#include "test_data_connection.moc"
