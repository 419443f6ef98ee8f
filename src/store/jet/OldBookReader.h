#pragma once

#include "store/StoreError.h"
#include "store/jet/OldBook.h"

#include <QString>
#include <functional>

namespace store::jet {

// The user stopped the reading; nothing was changed.
class ImportCancelled : public StoreError {
public:
    ImportCancelled() : StoreError(QStringLiteral("キャンセルされました。")) {}
};

// Called as records arrive with the number read so far and the number the table announces;
// returns false to stop the reading.
using ReadProgress = std::function<bool(qint64 read, qint64 total)>;

// Which table of a Jet file is read, and which of its columns give a record's ID, date,
// title, keys and text. An empty ID column numbers the rows from 1; an empty date or text
// column gives no value.
struct TableLayout {
    QString table;
    QString id;
    QString date;
    QString title;
    QString key1;
    QString key2;
    QString text;
};

// The schedule table of an old schedule book.
TableLayout scheduleLayout();

// Reads the table of `layout` from the Jet file `path` as readOldBook() does.
OldBook readJetTable(const QString& path, int codePage, const QString& readerProgram,
                     const TableLayout& layout, const ReadProgress& progress = {});

// Reads the schedule table of the Jet file `path` through the child program `readerProgram`,
// which runs under memory and CPU limits so that a malformed file can neither take this
// process down nor fill the memory. Jet 3 text is read in the header's code page (932 as
// Windows-31J).
//
// Throws StoreError with a message that says why the file could not be read (no schedule
// table, a missing column, a damaged file, …), or ImportCancelled.
OldBook readOldBook(const QString& path, int codePage, const QString& readerProgram,
                    const ReadProgress& progress = {});

// The reader program installed beside the running program.
QString installedReaderProgram();

} // namespace store::jet
