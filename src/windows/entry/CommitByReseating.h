#pragma once

namespace store {
class DataConnection;
}

namespace entry {

// Stores the pending edits of the bound fields without leaving the current record: moves off
// it (which saves) and back. Throws when there is no current record or the save fails.
void commitByReseating(store::DataConnection& data);

} // namespace entry
