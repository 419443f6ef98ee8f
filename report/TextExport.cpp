/*
 * Builds the plain-text block for one record: the day heading, the title, both keys on one line,
 * the text with each line feed from withLineFeeds turned into CR LF, then a rule line.
 */
#include "TextExport.h"

#include "DayHeading.h"
#include "common/LineBreaks.h"

namespace report {

namespace {

const QString lineEnd = QStringLiteral("\r\n");

} // namespace

QString textBlock(const ScheduleEntry& entry) {
    QString block;
    block += dayHeading(entry.date) + lineEnd;
    block += QStringLiteral("タイトル：") + orDash(entry.title) + lineEnd;
    block += QStringLiteral("検索キー１：") + orDash(entry.key1) +
             QStringLiteral("　検索キー２：") + orDash(entry.key2) + lineEnd;
    // An empty text gets a placeholder, so the text line is never blank.
    block += (entry.text.isEmpty()
                  ? QStringLiteral("（本文なし）")
                  : common::withLineFeeds(entry.text).replace(QLatin1Char('\n'), lineEnd)) +
             lineEnd;
    block += QStringLiteral("────────────────────") + lineEnd;
    return block;
}

} // namespace report
