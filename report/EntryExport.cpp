#include "EntryExport.h"

#include "CalendarExport.h"
#include "CsvExport.h"
#include "TextExport.h"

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

} // namespace

ExportOutcome exportEntries(const QVector<ScheduleEntry>& entries, const QString& path,
                            const ExportOptions& options, WorkProgress* progress) {
    WorkProgress unwatched;
    if (!progress)
        progress = &unwatched;
    progress->done = 0;
    progress->total = entries.size();

    ExportOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    Encoder encode(options.format == ExportFormat::Csv && options.cp932);
    const QDateTime stamp = QDateTime::currentDateTimeUtc();

    switch (options.format) {
    case ExportFormat::Csv:
        // The byte order mark tells spreadsheets that the file is UTF-8.
        if (!options.cp932)
            file.write("\xEF\xBB\xBF");
        file.write(encode(csvHeaderRow()));
        break;
    case ExportFormat::Calendar:
        file.write(calendarStart());
        break;
    case ExportFormat::Text:
        break;
    }
    for (const ScheduleEntry& entry : entries) {
        QByteArray bytes;
        switch (options.format) {
        case ExportFormat::Csv:
            bytes = encode(csvRow(entry));
            break;
        case ExportFormat::Calendar:
            bytes = calendarEvent(entry, stamp);
            break;
        case ExportFormat::Text:
            bytes = encode(textBlock(entry));
            break;
        }
        if (bytes.isEmpty())
            ++outcome.leftOut;
        else
            ++outcome.exported;
        if (file.write(bytes) != bytes.size())
            break;
        ++progress->done;
        if (progress->cancelled) {
            file.cancelWriting();
            outcome.cancelled = true;
            return outcome;
        }
    }
    if (options.format == ExportFormat::Calendar)
        file.write(calendarEnd());

    outcome.unencodable = encode.replacedAny();
    outcome.written = file.commit();
    if (!outcome.written)
        outcome.error = file.errorString();
    return outcome;
}

} // namespace report
