#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace store::jet {

// One record of an old schedule book as it is carried over: the day of its date (a time of
// day is dropped), no date when it had none, and its texts whole.
struct OldRecord {
    qint64 id = 0;
    std::optional<QDate> date;
    QString title;
    QString key1;
    QString key2;
    QString text;

    bool operator==(const OldRecord&) const = default;
};

struct OldBook {
    QList<OldRecord> records;
    // Characters of the old file that could not be decoded; they were replaced by U+FFFD.
    qint64 undecodable = 0;
};

} // namespace store::jet
