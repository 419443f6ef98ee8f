#pragma once

#include <functional>

namespace store {

class Database;

// The layout of a schedule book, kept in the file's user_version. Each version adds to the one
// before it:
//   1  the schedule table and its five plain indexes, as the first release wrote them;
//   2  the indexes that serve searches and sorts without regard to letter case;
//   3  the table that remembers which calendar event each imported entry came from.
namespace layout {

constexpr int CURRENT = 3;

// What the program says of a book written by a newer version of it.
inline constexpr char NEWER_BOOK_TEXT[] = "新しい版のミルテ手帳で作られたファイルです";

// The book's layout version. A file that carries none but holds the schedule table is taken
// for the first layout.
int versionOf(Database& db);

// Throws StoreError (NewerLayout) when the book is newer than this program knows.
void requireKnown(Database& db);

// True when the book needs an upgrade to the current layout.
bool needsUpgrade(Database& db);

// Brings an older book up to the current layout in one transaction: a kill leaves it at the
// old or the new version. `progress` is called now and then while it works. Throws StoreError
// (NewerLayout) for a newer book, with nothing written. Needs a writable handle.
void upgrade(Database& db, const std::function<void()>& progress = {});

// Every statement that makes an empty book of the current layout, in order.
const char* const* creationSteps();

} // namespace layout

} // namespace store
