#pragma once

#include <QString>

namespace store {

class Database;

// What a database file turns out to be when it is read through with a password.
enum class FileCheck {
    // Opens, passes the quick check and holds the schedule table with its unique IDs.
    ScheduleBook,
    // Does not open with the password, or fails the quick check.
    Damaged,
    // A whole database, but not a schedule book of this program.
    NotABook,
};

// Reads the file at `path` once through with `password`; never writes to it. A file held by
// another process counts as damaged: its pages cannot be read.
FileCheck checkFile(const QString& path, const QString& password);

// True when the database holds the schedule table with a unique key on "ID": a table that
// lets two records share an ID would have one save overwrite both.
bool holdsScheduleTable(Database& db);

} // namespace store

namespace store {

// True when the file begins as every unencrypted SQLite database does; an encrypted one
// begins with random bytes.
bool looksUnencrypted(const QString& path);

// True when the file could be a whole encrypted database: whole pages, beginning with neither
// the plain header nor a blank first page. Without the key nothing more can be told.
bool looksEncrypted(const QString& path);

} // namespace store

namespace store {

// True when the file opens with `password` and holds the schedule table; cheaper than
// checkFile, which reads the whole file.
bool opensAsScheduleBook(const QString& path, const QString& password);

} // namespace store
