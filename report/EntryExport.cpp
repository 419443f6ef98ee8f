#include "EntryExport.h"

#include "CalendarExport.h"
#include "CsvExport.h"
#include "TextExport.h"
#include "UnwritableCharacters.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace report {

namespace {

// Turns the export's texts into the file's bytes.
class Encoder {
public:
    explicit Encoder(bool cp932) : cp932_(cp932), encoder_(fresh()) {}

    // A character the code page has no code for becomes "?" (the converter's own substitute
    // is a code that no reader decodes).
    QByteArray operator()(const QString& text) {
        QByteArray bytes = encoder_.encode(text);
        if (!encoder_.hasError())
            return bytes;
        // A converter keeps its error once it had one: each character gets a new one.
        replaced_ = true;
        encoder_ = fresh();
        bytes.clear();
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QStringEncoder single = fresh();
            const QByteArray one = single.encode(QStringView(text).mid(i, length));
            bytes += single.hasError() ? QByteArray("?") : one;
            i += length;
        }
        return bytes;
    }
    bool replacedAny() const { return replaced_; }

private:
    QStringEncoder fresh() const {
        return cp932_ ? QStringEncoder("windows-31j") : QStringEncoder(QStringEncoder::Utf8);
    }

    bool cp932_;
    QStringEncoder encoder_;
    bool replaced_ = false;
};

// Writes all of `bytes`. A write that takes only part of them (Qt reports a short count
// without an error when one large write meets a full disk) is followed by one for the rest,
// which then fails with the system's reason. False, with the reason, when not all was written.
bool writeAll(QSaveFile& file, const QByteArray& bytes, QString* error) {
    for (qsizetype written = 0; written < bytes.size();) {
        const qint64 taken = file.write(bytes.constData() + written, bytes.size() - written);
        if (taken <= 0) {
            *error = file.error() != QFileDevice::NoError
                         ? file.errorString()
                         : QStringLiteral("ファイルに書き込めませんでした。");
            return false;
        }
        written += taken;
    }
    return true;
}

} // namespace

ExportOutcome exportEntries(const QVector<ScheduleEntry>& entries, const QString& path,
                            const ExportOptions& options, WorkProgress* progress) {
    const EntrySource everyEntry =
        [&entries](const std::function<bool(const ScheduleEntry&)>& write) {
            for (const ScheduleEntry& entry : entries)
                if (!write(entry))
                    return;
        };
    return exportEntries(everyEntry, entries.size(), path, options, progress);
}

ExportOutcome exportEntries(const EntrySource& source, qint64 total, const QString& path,
                            const ExportOptions& options, WorkProgress* progress) {
    WorkProgress unwatched;
    if (!progress)
        progress = &unwatched;
    progress->done = 0;
    progress->total = total;

    ExportOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    Encoder encode(options.format == ExportFormat::Csv && options.cp932);
    const QDateTime stamp = QDateTime::currentDateTimeUtc();

    QByteArray opening;
    switch (options.format) {
    case ExportFormat::Csv:
        // The byte order mark tells spreadsheets that the file is UTF-8.
        if (!options.cp932)
            opening = "\xEF\xBB\xBF";
        opening += encode(csvHeaderRow());
        break;
    case ExportFormat::Calendar:
        opening = calendarStart();
        break;
    case ExportFormat::Text:
        break;
    }
    // A failed or short write ends the export; the earlier file stays as it was.
    bool failed = !writeAll(file, opening, &outcome.error);
    const auto writeEntry = [&](const ScheduleEntry& stored) {
        ScheduleEntry entry = stored;
        const bool altered = replaceUnwritable(entry, options.format);
        QByteArray bytes;
        switch (options.format) {
        case ExportFormat::Csv:
            bytes = encode(csvRow(entry, options.guardFormulas));
            if (options.guardFormulas && holdsFormulaStart(entry))
                ++outcome.guarded;
            break;
        case ExportFormat::Calendar:
            bytes = calendarEvent(entry, stamp);
            break;
        case ExportFormat::Text:
            bytes = encode(textBlock(entry));
            break;
        }
        if (!writeAll(file, bytes, &outcome.error)) {
            failed = true;
            return false;
        }
        if (bytes.isEmpty()) {
            ++outcome.leftOut;
        } else {
            ++outcome.exported;
            if (altered)
                ++outcome.altered;
        }
        ++progress->done;
        outcome.cancelled = progress->cancelled;
        return !outcome.cancelled;
    };
    if (!failed)
        source(writeEntry);
    if (!failed && !outcome.cancelled && options.format == ExportFormat::Calendar)
        failed = !writeAll(file, calendarEnd(), &outcome.error);
    if (failed || outcome.cancelled) {
        file.cancelWriting();
        return outcome;
    }

    outcome.unencodable = encode.replacedAny();
    outcome.written = file.commit();
    if (!outcome.written)
        outcome.error = file.errorString();
    return outcome;
}

} // namespace report
