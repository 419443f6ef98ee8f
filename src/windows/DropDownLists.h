#pragma once

#include <array>
#include <functional>

namespace store {
class DataConnection;
}

namespace windows {

// The three steps that fill a window's drop-down lists again from the table, each list's
// connection given its list query and refreshed: the titles, the first keys, the second keys.
// Each window runs them under its own failure rule.
std::array<std::function<void()>, 3> listRefills(store::DataConnection* titles,
                                                 store::DataConnection* keys1,
                                                 store::DataConnection* keys2);

} // namespace windows
