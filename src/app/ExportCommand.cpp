/*
 * Turns the export arguments into a request, then finds the book and its password and streams the
 * book's records into the chosen file through the report library's export code. Arguments it
 * cannot read print the usage and return 2 before any book is looked for. A book not found, a
 * password not given, a read failure or a file left unwritten each return 1.
 */
#include "app/ExportCommand.h"

#include "BookReadFailure.h"
#include "EntryExport.h"
#include "ExportMessages.h"
#include "app/Terminal.h"
#include "app/TerminalBook.h"
#include "store/StoreError.h"

namespace app {

namespace {

const QString usage = QStringLiteral(
    "使い方: mirte --export csv|ics|text 書き出すファイル [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
    "[--as-stored]");

// days stays empty when neither --from nor --to was given, and then every record is exported.
struct ExportRequest {
    QString file;
    report::ExportOptions options;
    std::optional<report::DayRange> days;
};

// Only these three lowercase names are accepted; any other spelling makes the whole request
// invalid.
std::optional<report::ExportFormat> formatNamed(const QString& name) {
    if (name == QStringLiteral("csv"))
        return report::ExportFormat::Csv;
    if (name == QStringLiteral("ics"))
        return report::ExportFormat::Calendar;
    if (name == QStringLiteral("text"))
        return report::ExportFormat::Text;
    return std::nullopt;
}

// The request the arguments make, or nothing when they make none.
std::optional<ExportRequest> requestOf(const QStringList& arguments) {
    // The format and the file come first, by position; the options may follow in any order.
    if (arguments.size() < 2)
        return std::nullopt;
    const std::optional<report::ExportFormat> format = formatNamed(arguments[0]);
    if (!format)
        return std::nullopt;
    ExportRequest request;
    request.file = arguments[1];
    request.options.format = *format;
    // An open end of the range reaches as far as a day can be written.
    QDate first(100, 1, 1);
    // A bound that is not given keeps these limits, so only --from leaves last at the year 9999,
    // and only --to leaves first at the year 100.
    QDate last(9999, 12, 31);
    bool ranged = false;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == QStringLiteral("--as-stored")) {
            request.options.guardFormulas = false;
            continue;
        }
        // An unknown option, or --from or --to as the last argument with no day after it, rejects
        // the whole request.
        if ((option != QStringLiteral("--from") && option != QStringLiteral("--to")) ||
            i + 1 == arguments.size())
            return std::nullopt;
        const QDate day = QDate::fromString(arguments[++i], QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return std::nullopt;
        (option == QStringLiteral("--from") ? first : last) = day;
        ranged = true;
    }
    // A range is set when at least one bound was given, with the other bound at its open end.
    if (ranged)
        request.days = report::DayRange{first, last};
    return request;
}

} // namespace

int runExportCommand(const QString& executablePath, const QStringList& arguments) {
    const std::optional<ExportRequest> request = requestOf(arguments);
    if (!request) {
        say(usage);
        return 2;
    }
    const std::optional<QString> found = terminalBook(executablePath, QStringLiteral("書き出して"));
    if (!found)
        return 1;
    const QString book = *found;
    report::ExportOutcome outcome;
    try {
        const std::optional<QString> password = bookPassword(
            book, QStringLiteral(
                      "スケジュール帳のパスワードが得られなかったため、書き出しませんでした。"));
        if (!password)
            return 1;
        // The records go into the file as they are read: a book of any size fits.
        const report::EntrySource records = [&](const auto& write) {
            report::forEachEntry(book, *password, request->days, write);
        };
        outcome = report::exportEntries(records, 0, request->file, request->options);
    } catch (const store::StoreError& error) {
        say(report::cannotReadText(book, error));
        return 1;
    }
    // A file that was not fully written is reported with the outcome's own reason.
    if (!outcome.written) {
        say(report::exportFailedText(outcome, request->file));
        return 1;
    }
    say(report::exportDoneText(outcome, request->file));
    return 0;
}

} // namespace app
