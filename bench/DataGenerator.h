#pragma once

#include <QString>

namespace bench {

// Fills a new KDATA.mdb with `count` schedule records that look like years of real use: days
// over thirty years, a few hundred titles and keys, Japanese texts of 50 to 2,000 characters.
// The same seed gives the same records. An encrypted file is made when `password` is set.
void generateDatabase(const QString& path, const QString& password, int count,
                      quint32 seed = 20261213);

} // namespace bench
