#pragma once

#include "store/BoundField.h"
#include "store/Database.h"
#include "store/Keyset.h"
#include "store/QueryCatalogue.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

namespace store {

class DataConnection;

// The record cursor of a data connection: ordered records, a current position, BOF and EOF.
// Record queries keep only the IDs of their result (a keyset) and read a record's values
// when it becomes current; list queries keep their few distinct values.
class RecordCursor {
public:
    explicit RecordCursor(DataConnection& connection) : connection_(connection) {}

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // BOF and EOF of the cursor ("EOF" itself is a C library macro).
    bool AtBOF() const;
    bool AtEOF() const;
    // AddNew followed by Update stores a new record with no values; the record that was
    // current stays current, and the new one is appended to the end of the cursor.
    void AddNew();
    void Update();
    // Deletes the current record; until the next move there is no current record.
    void Delete();
    // A value of the current record, by position (0 is the ID) or by column name.
    QVariant Fields(int index) const;
    QVariant Fields(const QString& column) const;
    int RecordCount() const;

private:
    DataConnection& connection_;
};

// A data connection: a database path, a connect text and a record source coupled to an open
// record cursor, keeping the bound fields of a window in step with its current record.
class DataConnection : public QObject {
    Q_OBJECT
public:
    explicit DataConnection(QObject* parent = nullptr);
    ~DataConnection() override;

    // Settings take effect at the next Refresh or automatic opening.
    void setDatabaseName(const QString& path) { databaseName_ = path; }
    const QString& DatabaseName() const { return databaseName_; }
    void setConnect(const QString& connect) { connect_ = connect; }
    const QString& Connect() const { return connect_; }
    void setExclusive(bool exclusive) { exclusive_ = exclusive; }
    bool Exclusive() const { return exclusive_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool ReadOnly() const { return readOnly_; }
    void setRecordSource(const Query& source) { recordSource_ = source; }
    const Query& RecordSource() const { return recordSource_; }

    // Fields showing a column of the current record, and lists fed by this connection.
    void bind(BoundField* field);
    void bindList(ListField* list);

    // Opens the database when needed, runs the record source and makes its first record
    // current; every bound field shows it (or nothing) and every bound list is reloaded. A
    // query that is refused or fails while its records are read leaves the cursor as it was.
    void Refresh();
    // Appends the records the record source finds now and the cursor lacks (written by
    // another part of the program), as AddNew appends its own: the current record, the
    // position and the bound fields' pending edits stay as they are.
    void appendNewRecords();
    // The opening after a window's load: a connection that is not open yet opens, and runs
    // its record source when it has one.
    void openAutomatically();
    // Writes the changed bound fields into the current record without moving.
    void UpdateRecord();
    // Shows the current record's stored values again, dropping unsaved edits.
    void UpdateControls();
    // Saves pending edits as a move would, then closes; the connection is closed afterwards
    // even when the save failed (the failure is then thrown).
    void Close();
    bool isOpen() const { return database_ != nullptr; }
    // The open database, for the password change; throws when the connection is not open.
    class Database& Database();

    RecordCursor Recordset{*this};

    // Row access for a grid showing every record of the cursor, in cursor order.
    int rowCount() const;
    QVariant rowValue(int row, const QString& column);
    // The row of the current record, or -1 when there is none.
    int currentRow() const;
    // Makes `row` current, saving the edits of the record it leaves.
    void setCurrentRow(int row);

signals:
    // The cursor was built anew (Refresh).
    void cursorReset();
    // Another record became current, or none.
    void currentChanged();
    // A record was added, deleted or changed in the table through this connection.
    void recordsWritten();

private:
    // The cursor's logic; RecordCursor passes its calls on to these.
    friend class RecordCursor;
    void cursorMoveFirst();
    void cursorMoveLast();
    void cursorMoveNext();
    void cursorMovePrevious();
    bool cursorAtBOF() const;
    bool cursorAtEOF() const;
    void cursorAddNew();
    void cursorUpdate();
    void cursorDelete();
    QVariant cursorField(int index) const;
    QVariant cursorField(const QString& column) const;

    enum class Kind { None, Keyset, Snapshot };

    void openDatabase();
    void closeDatabase();
    void clearCursor();
    void requireCursor() const;
    bool hasCurrent() const;
    // Leaves the current record: writes its changed fields (record cursors that can write).
    void saveBeforeMove();
    void moveTo(int position);
    void loadCurrent();
    void showCurrent();
    // Writes the changed bound fields into the record `id`.
    void writeChangedFields(qint64 id);
    std::optional<QVariantList> fetchRecord(qint64 id);
    std::optional<QVariantList> fetchRow(qint64 id);
    std::optional<QVariantList> fetchById(std::unique_ptr<Statement>& statement,
                                          const QStringList& columns, qint64 id);
    int columnIndex(const QString& column) const;
    void reloadLists();

    QString databaseName_;
    QString connect_;
    bool exclusive_ = false;
    bool readOnly_ = false;
    Query recordSource_;

    std::shared_ptr<class Database> database_;
    QString openedName_;
    QString openedPassword_;
    bool openedExclusive_ = false;
    std::unique_ptr<Statement> fetchStatement_;
    std::unique_ptr<Statement> rowStatement_;

    Kind kind_ = Kind::None;
    QStringList columns_;
    Keyset ids_;
    std::vector<QVariantList> rows_;
    int position_ = -1; // -1 before the first record, size() after the last
    bool afterDelete_ = false;
    bool addPending_ = false;
    // The last record was added while no record was current, and nothing moved since.
    bool addedWithoutCurrent_ = false;
    QVariantList current_;

    // A few recently drawn grid rows (without the schedule text), by ID.
    std::vector<std::pair<qint64, QVariantList>> rowCache_;

    std::vector<BoundField*> fields_;
    std::vector<ListField*> lists_;
};

} // namespace store
