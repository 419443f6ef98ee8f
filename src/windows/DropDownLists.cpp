/*
 * Pairs each list's connection with its query function in a closure that a window runs later.
 */
#include "windows/DropDownLists.h"

#include "store/DataConnection.h"
#include "store/QueryCatalogue.h"

namespace windows {

namespace {

// The query is built anew on each run, not here; the captured connection must still exist whenever
// the step runs.
std::function<void()> refill(store::DataConnection* list, store::Query (*query)()) {
    return [list, query] {
        list->setRecordSource(query());
        list->Refresh();
    };
}

} // namespace

std::array<std::function<void()>, 3> listRefills(store::DataConnection* titles,
                                                 store::DataConnection* keys1,
                                                 store::DataConnection* keys2) {
    return {refill(titles, store::TITLE_LIST_SQL), refill(keys1, store::KEY1_LIST_SQL),
            refill(keys2, store::KEY2_LIST_SQL)};
}

} // namespace windows
