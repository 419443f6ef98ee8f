/*
 * Implements the record cursor and the data connection behind it. RecordCursor only forwards to
 * its DataConnection, which holds either a keyset of IDs (when dialect::keysetQuery recognises the
 * record source, with the schedule table's columns) or a snapshot of whole rows (any other query).
 * Refresh opens the database, builds the new cursor aside, swaps it in, then loads the current
 * record into current_ and pushes it into the bound fields and lists. Every move runs
 * saveBeforeMove, which writes the changed fields of a writable keyset record in one UPDATE, then
 * moveTo, which reloads and shows the new record. Grid reads go through rowValue and a small cache
 * of rows fetched without the long columns.
 */
#include "store/DataConnection.h"

#include "store/Dates.h"
#include "store/Dialect.h"
#include "store/ScheduleTable.h"
#include "store/StoreError.h"

#include <algorithm>

namespace store {

namespace {

// A new grid row fetched into a full cache drops the front entry, the one cached longest;
// writeChangedFields also drops the entry of each record it writes.
constexpr size_t ROW_CACHE_SIZE = 256;

StoreError noCurrentRecord() {
    return StoreError(QStringLiteral("カレント レコードがありません"));
}

// The stored form of a text written into a column: days as ISO text, empty text as NULL.
QVariant storedValue(const QString& column, const QString& text) {
    // Every column, the date included, stores an emptied text as NULL rather than as an empty
    // string.
    if (text.isEmpty())
        return {};
    if (column == schedule::DATE) {
        // A text that dates::parse rejects throws here, before writeChangedFields prepares its
        // UPDATE, so none of that record's changed fields are stored.
        const std::optional<QDate> day = dates::parse(text);
        if (!day)
            throw StoreError(QStringLiteral("日付ではありません"));
        return dates::isoText(*day);
    }
    return text;
}

// The value a field shows: the table keeps days as ISO text and hands them out as days.
QVariant shownValue(const QString& column, const QVariant& stored) {
    if (column == schedule::DATE && !stored.isNull()) {
        const QDate day = QDate::fromString(stored.toString(), Qt::ISODate);
        // Stored date text that is not valid ISO is handed out as the stored text, so it still
        // shows instead of turning null.
        return day.isValid() ? QVariant(day) : stored;
    }
    return stored;
}

QString columnOfField(const QString& name) {
    // A list query names its column with the table in front ("スケジュール帳.タイトル").
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Example: "スケジュール帳.タイトル" gives "タイトル"; a name without a dot comes back whole.
    return dot < 0 ? name : name.mid(dot + 1);
}

} // namespace

QString fieldText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return dates::shortText(value.toDate());
    return value.toString();
}

// ---- the record cursor: passes every call on to its connection ----

void RecordCursor::MoveFirst() {
    connection_.cursorMoveFirst();
}

void RecordCursor::MoveLast() {
    connection_.cursorMoveLast();
}

void RecordCursor::MoveNext() {
    connection_.cursorMoveNext();
}

void RecordCursor::MovePrevious() {
    connection_.cursorMovePrevious();
}

bool RecordCursor::AtBOF() const {
    return connection_.cursorAtBOF();
}

bool RecordCursor::AtEOF() const {
    return connection_.cursorAtEOF();
}

void RecordCursor::AddNew() {
    connection_.cursorAddNew();
}

void RecordCursor::Update() {
    connection_.cursorUpdate();
}

void RecordCursor::Delete() {
    connection_.cursorDelete();
}

QVariant RecordCursor::Fields(int index) const {
    return connection_.cursorField(index);
}

QVariant RecordCursor::Fields(const QString& column) const {
    return connection_.cursorField(column);
}

int RecordCursor::RecordCount() const {
    return connection_.rowCount();
}

// ---- cursor: moves, adds and deletes ----

void DataConnection::cursorMoveFirst() {
    requireCursor();
    if (rowCount() == 0)
        throw noCurrentRecord();
    // The edits of the record being left are written before moveTo replaces current_; if that
    // write throws, the cursor stays where it was.
    saveBeforeMove();
    moveTo(0);
}

void DataConnection::cursorMoveLast() {
    requireCursor();
    if (rowCount() == 0)
        throw noCurrentRecord();
    saveBeforeMove();
    moveTo(rowCount() - 1);
}

void DataConnection::cursorMoveNext() {
    requireCursor();
    // No save here, since nothing is current. Deleting the last record leaves position_ at
    // rowCount(), so MoveNext lands on EOF instead of throwing.
    if (afterDelete_) {
        // The record after the deleted one moved up into its place.
        moveTo(position_);
        return;
    }
    if (cursorAtEOF())
        throw noCurrentRecord();
    saveBeforeMove();
    moveTo(position_ + 1);
}

void DataConnection::cursorMovePrevious() {
    requireCursor();
    if (afterDelete_) {
        // Goes to the record before the deleted one; after deleting the first record this is -1,
        // BOF.
        moveTo(position_ - 1);
        return;
    }
    if (cursorAtBOF())
        throw noCurrentRecord();
    saveBeforeMove();
    moveTo(position_ - 1);
}

bool DataConnection::cursorAtBOF() const {
    // An empty cursor is at BOF and EOF at once; otherwise -1 is BOF and rowCount() is EOF.
    return rowCount() == 0 || position_ < 0;
}

bool DataConnection::cursorAtEOF() const {
    return rowCount() == 0 || position_ >= rowCount();
}

void DataConnection::cursorAddNew() {
    requireCursor();
    if (kind_ != Kind::Keyset || readOnly_)
        throw StoreError(QStringLiteral("このデータには追加できません"));
    // AddNew writes nothing; the row is inserted only by Update, and Refresh or clearCursor drop
    // the pending add.
    addPending_ = true;
}

void DataConnection::cursorUpdate() {
    if (!addPending_)
        throw StoreError(QStringLiteral("追加中のレコードがありません"));
    addPending_ = false;
    class Database& db = *database_;
    // The row gets the table's defaults only; bound fields are not written here, and its ID goes
    // to the end of ids_ whatever order or filter the record source has.
    db.exec(QStringLiteral("INSERT INTO ") + schedule::TABLE + QStringLiteral(" DEFAULT VALUES"));
    const int oldCount = rowCount();
    // Kept so that UpdateRecord can send edits typed while nothing was current to this new record,
    // the last ID in ids_.
    addedWithoutCurrent_ = !hasCurrent();
    ids_.append(db.lastInsertId());
    // A position past the last record stays past it.
    if (position_ >= oldCount && !afterDelete_)
        position_ = rowCount();
    emit cursorReset();
    emit recordsWritten();
}

void DataConnection::cursorDelete() {
    requireCursor();
    if (!hasCurrent())
        throw noCurrentRecord();
    if (kind_ != Kind::Keyset || readOnly_)
        throw StoreError(QStringLiteral("このデータは削除できません"));
    // requireCursor and hasCurrent guarantee 0 <= position_ < rowCount() here.
    const qint64 id = ids_[size_t(position_)];
    Statement remove = database_->prepare(QStringLiteral("DELETE FROM ") + schedule::TABLE +
                                          QStringLiteral(" WHERE ID = ?"));
    remove.bind(1, id);
    remove.step();
    // Erasing by position shifts every later ID up one place.
    ids_.erase(size_t(position_));
    // afterDelete_ keeps hasCurrent false until the next move; clearing the changed flags drops
    // the deleted record's edits so no later save writes them. The fields are not shown again and
    // keep their text.
    afterDelete_ = true;
    current_.clear();
    for (BoundField* field : fields_)
        field->clearChanged();
    emit cursorReset();
    emit recordsWritten();
}

QVariant DataConnection::cursorField(int index) const {
    requireCursor();
    // An index outside the current record throws the same no-current-record error.
    if (!hasCurrent() || index < 0 || index >= current_.size())
        throw noCurrentRecord();
    return shownValue(columns_.value(index), current_[index]);
}

QVariant DataConnection::cursorField(const QString& column) const {
    const int index = columnIndex(column);
    if (index < 0)
        throw StoreError(QStringLiteral("項目がありません: ") + column);
    return cursorField(index);
}

// ---- connection: opening, record source, closing ----

DataConnection::DataConnection(QObject* parent) : QObject(parent) {}

DataConnection::~DataConnection() {
    closeDatabase();
}

void DataConnection::bind(BoundField* field) {
    fields_.push_back(field);
}

void DataConnection::bindList(ListField* list) {
    lists_.push_back(list);
}

void DataConnection::openDatabase() {
    // The password is read from the connect text at each opening; an unchanged name, password and
    // mode keep the open handle and its prepared statements.
    const QString password = passwordOfConnect(connect_);
    if (database_ && openedName_ == databaseName_ && openedPassword_ == password &&
        openedExclusive_ == exclusive_)
        return;
    // Closing also clears the cursor, so any reopening starts with no records.
    closeDatabase();
    if (databaseName_.isEmpty())
        throw StoreError(QStringLiteral("データベースが指定されていません"));
    if (exclusive_)
        database_ = Database::open(databaseName_, password, {.exclusive = true});
    else
        database_ = Database::openShared(databaseName_, password);
    openedName_ = databaseName_;
    openedPassword_ = password;
    openedExclusive_ = exclusive_;
}

void DataConnection::closeDatabase() {
    // The statements go before the handle they were prepared on.
    fetchStatement_.reset();
    rowStatement_.reset();
    database_.reset();
    clearCursor();
}

void DataConnection::clearCursor() {
    kind_ = Kind::None;
    ids_.clear();
    rows_.clear();
    rowCache_.clear();
    current_.clear();
    position_ = -1;
    afterDelete_ = false;
    addPending_ = false;
    addedWithoutCurrent_ = false;
}

void DataConnection::Refresh() {
    try {
        openDatabase();
    } catch (...) {
        // A connection that could not open again after its settings changed has no records.
        if (!isOpen()) {
            showCurrent();
            emit cursorReset();
        }
        throw;
    }
    // An empty record source leaves the database open with no cursor: fields show null and lists
    // are emptied, as rowCount() is 0.
    if (recordSource_.isEmpty()) {
        clearCursor();
        showCurrent();
        reloadLists();
        emit cursorReset();
        return;
    }
    // Build the new cursor aside: a query that is refused, or fails while its records are
    // read, leaves the old cursor, its current record and the bound fields as they were, so
    // that a grid keeps showing the records it showed.
    const QString sql = dialect::toSqlite(recordSource_.text);
    Kind kind;
    QStringList columns;
    Keyset ids;
    std::vector<QVariantList> rows;
    if (const std::optional<QString> keyset = dialect::keysetQuery(sql)) {
        kind = Kind::Keyset;
        // The keyset query yields IDs only; the columns are the schedule table's full list, the
        // same list fetchRecord reads, so values index alike.
        Statement select = database_->prepare(*keyset);
        select.bindAll(recordSource_.values);
        while (select.step())
            ids.append(select.columnInt64(0));
        columns = schedule::columns();
    } else {
        kind = Kind::Snapshot;
        Statement select = database_->prepare(sql);
        select.bindAll(recordSource_.values);
        for (int i = 0; i < select.columnCount(); ++i)
            columns.append(columnOfField(select.columnName(i)));
        while (select.step()) {
            QVariantList row;
            for (int i = 0; i < select.columnCount(); ++i)
                row.append(select.column(i));
            rows.push_back(std::move(row));
        }
    }
    // Reached only when preparing and stepping above all succeeded; a throw before this leaves the
    // old cursor untouched.
    kind_ = kind;
    columns_ = columns;
    ids_ = std::move(ids);
    rows_ = std::move(rows);
    rowCache_.clear();
    afterDelete_ = false;
    addPending_ = false;
    addedWithoutCurrent_ = false;
    // The first record is current when there is one, otherwise the position is BOF.
    position_ = rowCount() > 0 ? 0 : -1;
    try {
        loadCurrent();
    } catch (...) {
        // The new cursor stands; its first record could not be read.
        current_.clear();
        showCurrent();
        emit cursorReset();
        throw;
    }
    showCurrent();
    reloadLists();
    emit cursorReset();
}

void DataConnection::appendNewRecords() {
    if (kind_ != Kind::Keyset || !isOpen())
        return;
    const std::optional<QString> keyset =
        dialect::keysetQuery(dialect::toSqlite(recordSource_.text));
    if (!keyset)
        return;
    // The IDs already held, sorted: eight bytes an ID, as the keyset itself costs.
    std::vector<qint64> known(ids_.size());
    for (size_t i = 0; i < ids_.size(); ++i)
        known[i] = ids_[i];
    std::sort(known.begin(), known.end());
    Statement select = database_->prepare(*keyset);
    select.bindAll(recordSource_.values);
    std::vector<qint64> found;
    while (select.step())
        if (const qint64 id = select.columnInt64(0);
            !std::binary_search(known.begin(), known.end(), id))
            found.push_back(id);
    if (found.empty())
        return;
    const int oldCount = rowCount();
    for (const qint64 id : found)
        ids_.append(id);
    // A position past the last record stays past it.
    if (position_ >= oldCount && !afterDelete_)
        position_ = rowCount();
    emit cursorReset();
}

void DataConnection::openAutomatically() {
    // Does nothing when the connection is already open or has no database name.
    if (isOpen() || databaseName_.isEmpty())
        return;
    if (recordSource_.isEmpty())
        openDatabase();
    else
        Refresh();
}

void DataConnection::UpdateRecord() {
    requireCursor();
    if (readOnly_ || kind_ != Kind::Keyset)
        throw StoreError(QStringLiteral("このデータには書き込めません"));
    if (!hasCurrent()) {
        // Edits typed while no record was current belong to the record added meanwhile.
        if (addedWithoutCurrent_) {
            // addedWithoutCurrent_ is cleared by any move, so this is the record added last with
            // nothing current since.
            writeChangedFields(ids_[ids_.size() - 1]);
            return;
        }
        // With no record to write into, only typed edits would be lost: refuse them.
        for (BoundField* field : fields_) {
            // The ID column is never written, so a changed ID field alone is not refused.
            if (field->changed() && field->dataField() != schedule::ID)
                throw noCurrentRecord();
        }
        return;
    }
    writeChangedFields(ids_[size_t(position_)]);
}

void DataConnection::UpdateControls() {
    requireCursor();
    if (!hasCurrent())
        throw noCurrentRecord();
    loadCurrent();
    showCurrent();
}

void DataConnection::Close() {
    // The guard closes the database in its destructor, so closing happens whether saveBeforeMove
    // returns or throws, and the exception then leaves Close.
    struct CloseAtEnd {
        DataConnection* connection;
        ~CloseAtEnd() { connection->closeDatabase(); }
    } closeAtEnd{this};
    if (isOpen() && hasCurrent())
        saveBeforeMove();
}

class Database& DataConnection::Database() {
    if (!database_)
        throw StoreError(QStringLiteral("データベースが開かれていません"));
    return *database_;
}

// ---- rows for a grid, and the cache of recently drawn rows ----

int DataConnection::rowCount() const {
    // With no cursor rows_ is empty, so this is 0.
    return kind_ == Kind::Keyset ? int(ids_.size()) : int(rows_.size());
}

QVariant DataConnection::rowValue(int row, const QString& column) {
    const int index = columnIndex(column);
    // A row out of range or a column the cursor lacks gives null instead of throwing, as a grid
    // asks for any cell.
    if (row < 0 || row >= rowCount() || index < 0)
        return {};
    if (kind_ == Kind::Snapshot)
        return shownValue(column, rows_[size_t(row)].value(index));
    const qint64 id = ids_[size_t(row)];
    // A cached row holds the grid's columns; any other is read with the whole record.
    const int rowIndex = int(schedule::gridColumns().indexOf(column));
    if (rowIndex < 0) {
        const std::optional<QVariantList> record = fetchRecord(id);
        return record ? shownValue(column, record->value(index)) : QVariant();
    }
    auto cached = std::find_if(rowCache_.begin(), rowCache_.end(),
                               [id](const auto& entry) { return entry.first == id; });
    if (cached == rowCache_.end()) {
        std::optional<QVariantList> values = fetchRow(id);
        if (rowCache_.size() >= ROW_CACHE_SIZE)
            rowCache_.erase(rowCache_.begin());
        // A record deleted meanwhile shows its ID and nothing else.
        rowCache_.emplace_back(id, values ? *values : QVariantList{id});
        cached = rowCache_.end() - 1;
    }
    return shownValue(column, cached->second.value(rowIndex));
}

int DataConnection::currentRow() const {
    return hasCurrent() ? position_ : -1;
}

void DataConnection::setCurrentRow(int row) {
    requireCursor();
    if (row < 0 || row >= rowCount())
        throw noCurrentRecord();
    // Choosing the current row again neither saves nor reloads it.
    if (row == currentRow())
        return;
    saveBeforeMove();
    moveTo(row);
}

// ---- cursor state ----

void DataConnection::requireCursor() const {
    if (kind_ == Kind::None)
        throw StoreError(QStringLiteral("データが開かれていません"));
}

bool DataConnection::hasCurrent() const {
    // After a delete nothing is current even though position_ is still in range.
    return kind_ != Kind::None && !afterDelete_ && position_ >= 0 && position_ < rowCount();
}

void DataConnection::saveBeforeMove() {
    // List snapshots and the read-only connection never write; what was typed there is
    // dropped when the record changes.
    if (kind_ == Kind::Keyset && !readOnly_ && hasCurrent())
        writeChangedFields(ids_[size_t(position_)]);
}

void DataConnection::moveTo(int position) {
    afterDelete_ = false;
    addedWithoutCurrent_ = false;
    // Example: with 3 records, 5 becomes 3 (EOF) and -4 becomes -1 (BOF).
    position_ = std::clamp(position, -1, rowCount());
    loadCurrent();
    showCurrent();
    emit currentChanged();
}

void DataConnection::loadCurrent() {
    // Cleared first, so a position with no current record shows every field as null.
    current_.clear();
    if (!hasCurrent())
        return;
    if (kind_ == Kind::Snapshot) {
        current_ = rows_[size_t(position_)];
        return;
    }
    const qint64 id = ids_[size_t(position_)];
    std::optional<QVariantList> values = fetchRecord(id);
    // A record deleted meanwhile reads as its ID alone.
    current_ = values ? *values : QVariantList{id};
}

// ---- bound fields and lists ----

void DataConnection::showCurrent() {
    for (BoundField* field : fields_) {
        const int index = columnIndex(field->dataField());
        // A field whose column the cursor lacks, as in a snapshot query without it, shows null.
        const QVariant value = index >= 0 ? current_.value(index) : QVariant();
        field->show(shownValue(field->dataField(), value));
    }
}

void DataConnection::writeChangedFields(qint64 id) {
    QStringList assignments;
    QVariantList values;
    QVector<BoundField*> written;
    for (BoundField* field : fields_) {
        const QString column = field->dataField();
        // Unchanged fields, the ID and columns outside the cursor are skipped.
        if (!field->changed() || column == schedule::ID || columnIndex(column) < 0)
            continue;
        assignments.append(column + QStringLiteral(" = ?"));
        values.append(storedValue(column, field->text()));
        written.append(field);
    }
    if (assignments.isEmpty())
        return;
    // The ID binds the final placeholder after the SET values.
    values.append(id);
    // One statement: either every changed field is stored or none is.
    Statement update = database_->prepare(
        QStringLiteral("UPDATE ") + schedule::TABLE + QStringLiteral(" SET ") +
        assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"));
    update.bindAll(values);
    update.step();
    // No row changed means no record with that ID is left; the fields keep their changed flags, so
    // the edits are not lost.
    if (database_->changes() == 0)
        throw StoreError(QStringLiteral("レコードが削除されています"));
    for (BoundField* field : written)
        field->clearChanged();
    std::optional<QVariantList> stored = fetchRecord(id);
    // current_ is refreshed only when `id` is still the current record, and the fields are not
    // shown again.
    if (stored && hasCurrent() && ids_[size_t(position_)] == id)
        current_ = *stored;
    // The record's cached grid row is dropped so the grid reads it anew.
    rowCache_.erase(std::remove_if(rowCache_.begin(), rowCache_.end(),
                                   [id](const auto& entry) { return entry.first == id; }),
                    rowCache_.end());
    emit recordsWritten();
}

std::optional<QVariantList> DataConnection::fetchRecord(qint64 id) {
    return fetchById(fetchStatement_, schedule::columns(), id);
}

std::optional<QVariantList> DataConnection::fetchRow(qint64 id) {
    // A grid row leaves out the long texts, often longer than a database page.
    return fetchById(rowStatement_, schedule::gridColumns(), id);
}

std::optional<QVariantList> DataConnection::fetchById(std::unique_ptr<Statement>& statement,
                                                      const QStringList& columns, qint64 id) {
    // Each statement is prepared once per open database and kept until closeDatabase.
    if (!statement) {
        statement = std::make_unique<Statement>(database_->prepare(
            QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM ") + schedule::TABLE + QStringLiteral(" WHERE ID = ?")));
    }
    Statement& fetch = *statement;
    // Resetting first makes the statement reusable after the early return below, which leaves it
    // stepped.
    fetch.reset();
    fetch.bind(1, id);
    if (!fetch.step())
        return std::nullopt;
    QVariantList values;
    for (int i = 0; i < fetch.columnCount(); ++i)
        values.append(fetch.column(i));
    fetch.reset();
    return values;
}

int DataConnection::columnIndex(const QString& column) const {
    return int(columns_.indexOf(column));
}

void DataConnection::reloadLists() {
    for (ListField* list : lists_) {
        QStringList values;
        const int index = columnIndex(list->listField());
        // A column the cursor lacks gives an empty list; values are listed row by row in cursor
        // order, duplicates included, days as short text.
        for (int row = 0; row < rowCount() && index >= 0; ++row)
            values.append(fieldText(rowValue(row, list->listField())));
        list->setList(values);
    }
}

} // namespace store
