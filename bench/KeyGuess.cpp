#include "KeyGuess.h"

#include "store/BookKey.h"

#include <QFile>
#include <algorithm>
#include <sqlite3.h>

namespace bench {

namespace {

const QString WRONG_PASSWORD = QStringLiteral("違う合言葉");

// The peak resident memory of this process since the last reset, in bytes.
qint64 peakSinceReset() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The memory one call needs beyond what the process held: the peak is reset to the resident
// memory of now first (Linux: 5 into clear_refs).
qint64 addedPeakBytes(const std::function<void()>& work) {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    const qint64 before = peakSinceReset();
    work();
    return peakSinceReset() - before;
}

// A guess against SQLCipher's own derivation: the default PBKDF2 key of the password over
// the file's salt, tested by reading the first page.
void defaultGuess(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = WRONG_PASSWORD.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
        SQLITE_OK)
        throw std::runtime_error("a wrong password opened the book");
    sqlite3_close(db);
}

} // namespace

void measurePasswordGuess(Table& table, const QString& encryptedBook, int runs) {
    QVector<double> derived, sqlcipher;
    qint64 derivedBytes = 0, sqlcipherBytes = 0;
    for (int run = 0; run < runs; ++run) {
        // A new salt every time: the program keeps a key once derived.
        const QByteArray salt = store::keys::newSalt();
        derivedBytes =
            std::max(derivedBytes, addedPeakBytes([&] {
                         derived.append(timeMs([&] { store::keys::keyOf(salt, WRONG_PASSWORD); }));
                     }));
        sqlcipherBytes =
            std::max(sqlcipherBytes, addedPeakBytes([&] {
                         sqlcipher.append(timeMs([&] { defaultGuess(encryptedBook); }));
                     }));
    }
    table.add(QStringLiteral("one password guess"), derived, sqlcipher);
    std::printf("one password guess: %.1f MB with this program's key, %.1f MB with SQLCipher's "
                "own (%.0f ms against %.0f ms)\n",
                derivedBytes / 1048576.0, sqlcipherBytes / 1048576.0, median(derived),
                median(sqlcipher));
}

} // namespace bench
