/*
 * Steps back one record and then forward again; on the first record, where the step back reaches
 * BOF, MoveFirst returns instead.
 */
#include "windows/entry/CommitByReseating.h"

#include "store/DataConnection.h"

namespace entry {

void commitByReseating(store::DataConnection& data) {
    store::RecordCursor& records = data.Recordset;
    records.MovePrevious();
    if (records.AtBOF()) {
        records.MoveFirst();
        return;
    }
    records.MoveNext();
    if (records.AtEOF())
        records.MoveLast();
}

} // namespace entry
