#pragma once

#include "Table.h"

namespace bench {

// What one password guess costs someone who holds a protected book: the key derivation of
// this program beside SQLCipher's own (open, the key, a read of the first page with a wrong
// password), time and the memory it needs, in the same run.
void measurePasswordGuess(Table& table, const QString& encryptedBook, int runs);

} // namespace bench
