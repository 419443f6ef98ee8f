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
    explicit Encoder(bool cp932)
        : encoder_(cp932 ? QStringEncoder("windows-31j")
                         : QStringEncoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless)) {
        if (cp932 && !encoder_.isValid())
            encoder_ = QStringEncoder("Shift_JIS");
    }

    // A character the code page has no code for becomes "?".
    QByteArray operator()(const QString& text) {
        QByteArray bytes = encoder_.encode(text);
        if (encoder_.hasError()) {
            replaced_ = true;
            encoder_.resetState();
        }
        return bytes;
    }
    bool replacedAny() const { return replaced_; }

private:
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
