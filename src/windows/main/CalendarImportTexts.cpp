/*
 * Builds the messages the calendar import shows. Each failure or cancel text carries the sentence
 * saying nothing was written to the book. Lines are joined with "\r\n".
 */
#include "windows/main/CalendarImportTexts.h"

#include <QStringList>

namespace calendar_import {

namespace {
const QString nothingWritten = QStringLiteral("スケジュール帳には何も書き込んでいません。");

// A line on the repeating events cut off at the limits, or nothing.
QString cutText(int eventsCut) {
    // An empty result lets callers append the cut line unconditionally.
    if (eventsCut == 0)
        return {};
    return QStringLiteral("\r\n繰り返しの多すぎる予定 %1件は、１件につき %2回、全体で %3件まで"
                          "にしました。")
        .arg(eventsCut)
        .arg(store::calendar::MAX_OCCURRENCES_PER_EVENT)
        .arg(store::calendar::MAX_OCCURRENCES);
}
} // namespace

QString cannotOpenText(const QString& path) {
    return QStringLiteral("「%1」を開けません。\r\n").arg(path) + nothingWritten;
}

QString brokenText(const QString& path, const store::calendar::CalendarFileError& error) {
    // Both wordings take the path first and then the line number, so the same two arg calls fill
    // either one.
    const QString what =
        error.notCalendar
            ? QStringLiteral("「%1」は iCalendar のファイルではありません（%2 行目）。")
            : QStringLiteral("「%1」の %2 行目を iCalendar として読めません。");
    return what.arg(path).arg(error.line) + QStringLiteral("\r\n") + nothingWritten;
}

QString cannotWriteText(const QString& reason) {
    // The reason from the store goes on its own line after the fixed sentences.
    return QStringLiteral("予定を書き込めませんでした。") + nothingWritten +
           QStringLiteral("\r\n") + reason;
}

QString cancelledText() {
    return QStringLiteral("読み込みを取りやめました。") + nothingWritten;
}

QString entryCountText(qsizetype total, qsizetype repeated, int eventsCut) {
    return QStringLiteral("読み込む予定：%1件（うち繰り返しの予定 %2件）")
               .arg(total)
               .arg(repeated) +
           cutText(eventsCut);
}

QString doneText(const store::calendar::ImportCounts& counts, const std::map<QString, int>& skipped,
                 int eventsCut) {
    int skippedTotal = 0;
    QStringList kinds;
    // Because skipped is a std::map, the kinds are listed in key order. Example: {A: 2, B: 1}
    // gives a skipped total of 3 and the suffix "（A 2件、B 1件）".
    for (const auto& [kind, count] : skipped) {
        skippedTotal += count;
        kinds.append(QStringLiteral("%1 %2件").arg(kind).arg(count));
    }
    QString text = QStringLiteral("予定を読み込みました。\r\n"
                                  "追加：%1件\r\n更新：%2件\r\n変更なし：%3件\r\n"
                                  "読み込まなかったもの：%4件")
                       .arg(counts.added)
                       .arg(counts.updated)
                       .arg(counts.unchanged)
                       .arg(skippedTotal);
    // When nothing was skipped, no parenthesis follows.
    if (!kinds.isEmpty())
        text += QStringLiteral("（") + kinds.join(QStringLiteral("、")) + QStringLiteral("）");
    return text + cutText(eventsCut);
}

} // namespace calendar_import
