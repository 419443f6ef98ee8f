/*
 * Reads the iCalendar file given on the command line, joins its single events and the occurrences
 * of its repeating ones into one list, and writes that list into the schedule book found for the
 * terminal. The file is opened and parsed before any password is asked for, so a file that cannot
 * be read or parsed ends the command without touching the book. Each failure returns exit code 1,
 * and 0 comes only after the entries were written.
 */
#include "app/CalendarImportCommand.h"

#include "app/Terminal.h"
#include "app/TerminalBook.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/calendar/CalendarImport.h"
#include "windows/main/CalendarImportTexts.h"

#include <QFile>

namespace app {

int runCalendarImportCommand(const QString& executablePath, const QString& calendarPath) {
    const std::optional<QString> found = terminalBook(executablePath, QStringLiteral("読み込んで"));
    if (!found)
        return 1;
    const QString book = *found;
    QFile file(calendarPath);
    if (!file.open(QIODevice::ReadOnly)) {
        say(calendar_import::cannotOpenText(calendarPath));
        return 1;
    }
    std::unique_ptr<store::calendar::CalendarFile> calendar;
    try {
        calendar = store::calendar::CalendarFile::read(file.readAll());
    } catch (const store::calendar::CalendarFileError& error) {
        say(calendar_import::brokenText(calendarPath, error));
        return 1;
    }
    std::vector<store::calendar::CalendarEntry> entries = calendar->single();
    // No one confirms a range here: a series that ends is taken whole, an endless one over
    // the span of the file's other events.
    store::calendar::Occurrences repeated =
        calendar->occurrences(calendar->defaultFirst(), calendar->defaultLast(), true);
    // Counted before the occurrences are moved into entries, because entries.size() afterwards
    // counts both kinds: 5 single events and 12 occurrences give entryCountText(17, 12, ...).
    const qsizetype repeatedCount = qsizetype(repeated.entries.size());
    entries.insert(entries.end(), std::make_move_iterator(repeated.entries.begin()),
                   std::make_move_iterator(repeated.entries.end()));
    // The note on the range taken is said only when repeating events gave any occurrences.
    if (repeatedCount > 0)
        say(QStringLiteral("終わりのない繰り返しの予定は %1 から %2 までを読み込みます。\n")
                .arg(calendar->defaultFirst().toString(QStringLiteral("yyyy/MM/dd")),
                     calendar->defaultLast().toString(QStringLiteral("yyyy/MM/dd"))) +
            calendar_import::entryCountText(qsizetype(entries.size()), repeatedCount,
                                            repeated.eventsCut));
    try {
        const std::optional<QString> password =
            bookPassword(book, QStringLiteral("スケジュール帳のパスワードが得られなかったため、"
                                              "読み込みませんでした。"));
        if (!password)
            return 1;
        // Opened for writing here, while bookPassword only tries the password on a read-only open.
        const auto db = store::Database::open(book, *password);
        const std::optional<store::calendar::ImportCounts> counts =
            store::calendar::importEntries(*db, entries);
        say(calendar_import::doneText(*counts, calendar->skipped(), repeated.eventsCut));
    } catch (const store::StoreError& error) {
        say(calendar_import::cannotWriteText(error.message()));
        return 1;
    }
    return 0;
}

} // namespace app
