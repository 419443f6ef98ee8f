#pragma once

#include <QString>

namespace store::jet {

// What the first page of a Jet database file says about it.
struct JetHeader {
    enum class Version { Jet3, Jet4 };
    Version version = Version::Jet4;
    int codePage = 0;
    // The database password; empty when the file has none.
    QString password;
};

// Whether the file starts like a Jet database ("Standard Jet DB" at offset 4): an old
// schedule book rather than one of ours. False when it cannot be read.
bool isJetFile(const QString& path);

// Reads and unmasks the header of a Jet file. Throws StoreError when the file is no Jet file
// or its header is cut short.
JetHeader readJetHeader(const QString& path);

} // namespace store::jet
