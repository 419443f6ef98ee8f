#include "store/jet/OldBookReader.h"

#include "store/ScheduleTable.h"
#include "store/jet/JetFrames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <sys/resource.h>
#include <sys/stat.h>

namespace store::jet {

namespace {

// The engine counts days from 1899-12-30; the fraction is the time of day, which the
// schedule book does not keep. Before that day the whole days are negative and the fraction
// still counts forward, so the day is the value cut towards zero.
QDate dayOf(double stored, qint64 id) {
    if (!std::isfinite(stored) || std::fabs(stored) > 3.0e6)
        throw StoreError(QStringLiteral("ID %1 の日付が壊れています。").arg(id));
    const QDate day = QDate(1899, 12, 30).addDays(qint64(std::trunc(stored)));
    if (!day.isValid() || day.year() < 100 || day.year() > 9999)
        throw StoreError(QStringLiteral("ID %1 の日付が壊れています。").arg(id));
    return day;
}

QString failureText(uint8_t reason, const QString& what, const QString& table) {
    switch (reason) {
    case jetframes::NoTable:
        return QStringLiteral("表「%1」がありません。").arg(what);
    case jetframes::NoColumn:
        return QStringLiteral("表「%1」に列「%2」がありません。").arg(table, what);
    case jetframes::WrongColumnType:
        return QStringLiteral("表「%1」の列「%2」の種類が違います。").arg(table, what);
    case jetframes::BadValue:
        return QStringLiteral("列「%1」の値が壊れています。").arg(what);
    default:
        return QStringLiteral("Jet データベースとして開けません。");
    }
}

const QString damagedText = QStringLiteral("読み取った内容が壊れています。");

// Takes the child's frames apart as they arrive and keeps what they carry within bounds that
// follow from the file's size, so that a reader that loops cannot fill this process's memory.
class FrameCollector {
public:
    FrameCollector(qint64 fileSize, QString table)
        : table_(std::move(table)), maxRecords_(fileSize / 8 + 16),
          maxTextBytes_(4 * fileSize + (1 << 20)) {}

    void feed(const QByteArray& bytes) {
        buffer_.append(bytes);
        qsizetype at = 0;
        while (buffer_.size() - at >= 5) {
            jetframes::PayloadReader header(buffer_.constData() + at, 5);
            const char kind = char(header.u8());
            const quint32 size = header.u32();
            if (size > jetframes::MAX_PAYLOAD)
                throw StoreError(damagedText);
            if (buffer_.size() - at - 5 < qsizetype(size))
                break;
            take(kind, buffer_.constData() + at + 5, size);
            at += 5 + size;
        }
        buffer_.remove(0, at);
    }

    // Throws unless the child said it wrote everything and everything arrived.
    OldBook finish(bool exitedNormally) {
        if (failure_)
            throw StoreError(*failure_);
        if (!exitedNormally)
            throw StoreError(QStringLiteral(
                "読み取りが途中で止まりました（ファイルが壊れているか、読み取りが時間または"
                "メモリの上限を超えました）。"));
        if (!ended_ || !buffer_.isEmpty())
            throw StoreError(damagedText);
        return std::move(book_);
    }

    qint64 read() const { return book_.records.size(); }
    qint64 total() const { return total_; }

private:
    void take(char kind, const char* data, quint32 size) {
        jetframes::PayloadReader payload(data, size);
        if (ended_ || failure_)
            throw StoreError(damagedText);
        switch (kind) {
        case jetframes::Total:
            total_ = payload.u32();
            break;
        case jetframes::Record:
            takeRecord(payload);
            break;
        case jetframes::Failure: {
            const uint8_t reason = payload.u8();
            failure_ = failureText(reason, QString::fromStdString(payload.text()), table_);
            break;
        }
        case jetframes::End:
            ended_ = true;
            if (payload.u32() != quint32(book_.records.size()))
                throw StoreError(damagedText);
            break;
        default:
            throw StoreError(damagedText);
        }
        if (payload.broken() || !payload.atEnd())
            throw StoreError(damagedText);
    }

    void takeRecord(jetframes::PayloadReader& payload) {
        ScheduleEntry record;
        record.id = qint64(payload.u64());
        const bool hasDate = payload.u8() != 0;
        const double stored = payload.f64();
        book_.undecodable += payload.u32();
        QString* texts[] = {&record.title, &record.key1, &record.key2, &record.text};
        for (QString* text : texts) {
            const std::string utf8 = payload.text();
            textBytes_ += qint64(utf8.size());
            *text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        }
        if (payload.broken())
            return;
        if (record.id <= 0)
            throw StoreError(QStringLiteral("ID %1 は正しい ID ではありません。").arg(record.id));
        if (ids_.contains(record.id))
            throw StoreError(QStringLiteral("ID %1 が二度あります。").arg(record.id));
        if (book_.records.size() >= maxRecords_ || textBytes_ > maxTextBytes_)
            throw StoreError(damagedText);
        if (hasDate)
            record.date = dayOf(stored, record.id);
        ids_.insert(record.id);
        book_.records.append(std::move(record));
    }

    const QString table_;
    const qint64 maxRecords_;
    const qint64 maxTextBytes_;
    QByteArray buffer_;
    OldBook book_;
    QSet<qint64> ids_;
    qint64 textBytes_ = 0;
    qint64 total_ = 0;
    bool ended_ = false;
    std::optional<QString> failure_;
};

QString jet3Charset(int codePage) {
    if (codePage == 932)
        return QStringLiteral("CP932"); // Windows-31J, not plain Shift_JIS
    if (codePage <= 0)
        return QStringLiteral("CP1252");
    return QStringLiteral("CP%1").arg(codePage);
}

} // namespace

TableLayout scheduleLayout() {
    using namespace schedule;
    return {TABLE, ID, DATE, TITLE, KEY1, KEY2, TEXT};
}

OldBook readOldBook(const QString& path, int codePage, const QString& readerProgram,
                    const ReadProgress& progress) {
    return readJetTable(path, codePage, readerProgram, scheduleLayout(), progress);
}

namespace {

// The bytes a file really holds: its size, or less where it has holes.
qint64 bytesHeld(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return std::min<qint64>(info.st_size, qint64(info.st_blocks) * 512);
}

} // namespace

OldBook readJetTable(const QString& path, int codePage, const QString& readerProgram,
                     const TableLayout& layout, const ReadProgress& progress) {
    const qint64 held = bytesHeld(path);
    // Reading takes well under a second per megabyte; a malformed file that makes the reader
    // loop is stopped by these limits, which follow what the file holds on the disk (a sparse
    // file declares far more), up to a fixed ceiling.
    const rlim_t memoryLimit =
        std::min(rlim_t(256) * 1024 * 1024 + rlim_t(held) * 16, rlim_t(4) << 30);
    const rlim_t cpuSeconds = std::min(rlim_t(5 + held / (1024 * 1024)), rlim_t(600));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MDB_JET3_CHARSET"), jet3Charset(codePage));
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.setStandardInputFile(QProcess::nullDevice());
    child.setChildProcessModifier([memoryLimit, cpuSeconds] {
#ifndef MIRTE_NO_ADDRESS_SPACE_LIMIT
        const rlimit memory{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &memory);
#else
        Q_UNUSED(memoryLimit);
#endif
        const rlimit cpu{cpuSeconds, cpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    });
    child.start(readerProgram, {path, layout.table, layout.id, layout.date, layout.title,
                                layout.key1, layout.key2, layout.text});
    if (!child.waitForStarted())
        throw StoreError(QStringLiteral("読み取りプログラムを起動できません。"));

    FrameCollector collector(held, layout.table);
    // The child is killed when this function leaves early (QProcess's destructor).
    for (;;) {
        const bool more = child.waitForReadyRead(50);
        collector.feed(child.readAllStandardOutput());
        if (progress && !progress(collector.read(), collector.total()))
            throw ImportCancelled();
        if (!more && child.state() == QProcess::NotRunning)
            break;
    }
    collector.feed(child.readAllStandardOutput());
    return collector.finish(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0);
}

QString installedReaderProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/mirte-jet-reader");
}

} // namespace store::jet
