#pragma once

#include "ScheduleEntries.h"
#include "WorkProgress.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace report {

// The words of a search as the user typed them, folded for comparison (SearchFolding.h) and
// split on blanks, full-width blanks included. Empty when only blanks were typed.
QList<QByteArray> searchWords(const QString& typed);

// Reads from the database file `path` (opened read-only with `password`) the records within
// `days`, or all of them, whose title, keys or text hold every one of `words`; a word may
// stand in a different column than the others. The words are compared in code, never put
// into SQL, so "%", "_" and apostrophes are plain characters. The records come in the
// report's order (see readEntries). Reports its progress in `progress` and stops, returning
// nothing, once `progress->cancelled` is set. Throws store::StoreError when the file cannot
// be read.
std::optional<QVector<ScheduleEntry>> searchEntries(const QString& path, const QString& password,
                                                    const QList<QByteArray>& words,
                                                    const std::optional<DayRange>& days,
                                                    WorkProgress* progress = nullptr);

// A range of a text: where a word of a search was found in it.
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
// Every place in `text` where one of `words` occurs, compared as the search compares them,
// in order, with overlapping places joined; for showing the words in context.
QList<TextSpan> wordSpans(const QString& text, const QList<QByteArray>& words);

} // namespace report
