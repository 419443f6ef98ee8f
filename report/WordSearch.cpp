#include "WordSearch.h"

#include "SearchFolding.h"
#include "store/Database.h"
#include "store/Dates.h"
#include "store/Layout.h"
#include "store/ScheduleTable.h"

#include <QVarLengthArray>
#include <QVariantList>
#include <algorithm>
#include <cstring>
#include <string>

namespace report {

namespace {

// The columns a word may stand in: every text field.
QStringList searchedColumns() {
    QStringList columns;
    for (const store::schedule::EntryField& field : store::schedule::FIELDS)
        if (field.kind == store::schedule::FieldKind::Line ||
            field.kind == store::schedule::FieldKind::Long)
            columns.append(field.column);
    return columns;
}

// The scan reads the ID and the columns a word may stand in, as UTF-8 straight from SQLite:
// no text is converted unless its record is found.
const QStringList searched = searchedColumns();
const QString scanColumns =
    (QStringList{store::schedule::ID} + searched).join(QStringLiteral(", "));
const int searchedColumnCount = int(searched.size());

// One record's searched columns, each folded the first time a word looks at it: most
// records fail on a short column or the first word, and their long text is never folded.
class FoldedRow {
public:
    explicit FoldedRow(const store::Statement& row)
        : row_(row), buffers_(searchedColumnCount), folded_(searchedColumnCount) {}

    bool holds(const QByteArray& word) {
        for (int i = 0; i < searchedColumnCount; ++i) {
            if (!folded_[i])
                folded_[i] = foldedForSearch(row_.columnUtf8(i + 1), buffers_[i]);
            const QByteArrayView text = *folded_[i];
            // An empty column has no data pointer at all, and memmem must not be given one.
            if (!text.isEmpty() &&
                memmem(text.data(), size_t(text.size()), word.constData(), size_t(word.size())))
                return true;
        }
        return false;
    }

private:
    const store::Statement& row_;
    // Room for a few columns without asking for memory, once per record.
    QVarLengthArray<std::string, 8> buffers_;
    QVarLengthArray<std::optional<QByteArrayView>, 8> folded_;
};

bool holdsAll(const store::Statement& row, const QList<QByteArray>& words) {
    FoldedRow folded(row);
    return std::all_of(words.begin(), words.end(),
                       [&](const QByteArray& word) { return folded.holds(word); });
}

// The report's order: by date, records of one day by ID, undated records last.
bool inReportOrder(const ScheduleEntry& a, const ScheduleEntry& b) {
    if (a.date.isValid() != b.date.isValid())
        return a.date.isValid();
    if (a.date != b.date)
        return a.date < b.date;
    return a.id < b.id;
}

QVariantList rangeValues(const std::optional<DayRange>& days) {
    if (!days)
        return {};
    return {store::dates::isoText(days->first), store::dates::isoText(days->last)};
}

} // namespace

QList<QByteArray> searchWords(const QString& typed) {
    QList<QByteArray> words;
    // Folding turns the full-width blank (and the other wide blanks) into a plain blank.
    for (const QByteArray& word : foldedForSearch(typed).simplified().split(' '))
        if (!word.isEmpty())
            words.append(word);
    return words;
}

std::optional<QVector<ScheduleEntry>> searchEntries(const QString& path, const QString& password,
                                                    const QList<QByteArray>& words,
                                                    const std::optional<DayRange>& days,
                                                    WorkProgress* progress) {
    WorkProgress unwatched;
    if (!progress)
        progress = &unwatched;
    store::OpenMode mode;
    mode.readOnly = true;
    const auto db = store::Database::open(path, password, mode);
    store::layout::requireKnown(*db);
    const QString where = days ? QStringLiteral(" WHERE 日付 BETWEEN ? AND ?") : QString();

    store::Statement count =
        db->prepare(QStringLiteral("SELECT count(*) FROM ") + store::schedule::TABLE + where);
    count.bindAll(rangeValues(days));
    count.step();
    progress->done = 0;
    progress->total = count.columnInt64(0);

    // The records are read in the order the file keeps them, the cheapest to read, and put
    // in the report's order at the end.
    store::Statement scan = db->prepare(QStringLiteral("SELECT ") + scanColumns +
                                        QStringLiteral(" FROM ") + store::schedule::TABLE + where);
    scan.bindAll(rangeValues(days));
    QList<qint64> foundIds;
    for (qint64 read = 0;; ++read) {
        if (read % 512 == 0) {
            progress->done = read;
            if (progress->cancelled)
                return std::nullopt;
        }
        if (!scan.step())
            break;
        if (holdsAll(scan, words))
            foundIds.append(scan.columnInt64(0));
    }

    store::Statement one = db->prepare(QStringLiteral("SELECT ") + store::schedule::columnList() +
                                       QStringLiteral(" FROM ") + store::schedule::TABLE +
                                       QStringLiteral(" WHERE ID = ?"));
    QVector<ScheduleEntry> found;
    found.reserve(foundIds.size());
    for (const qint64 id : foundIds) {
        one.reset();
        one.bind(1, id);
        if (one.step())
            found.append(store::schedule::entryOfRow(one));
    }
    progress->done = progress->total.load();
    std::sort(found.begin(), found.end(), inReportOrder);
    return found;
}

QList<TextSpan> wordSpans(const QString& text, const QList<QByteArray>& words) {
    // Folds the text piece by piece, remembering where each folded piece came from. A piece
    // is a character with the characters that fold into marks on it (ｶﾞ: カ and its mark).
    QByteArray folded;
    QList<qsizetype> pieceOfByte; // for each folded byte: the number of its piece
    QList<qsizetype> pieceStarts; // for each piece: where it starts in `text`
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + (text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
        while (end < text.size()) {
            const char32_t next = text[end].unicode();
            if (QChar::combiningClass(next) == 0 && next != 0xFF9E && next != 0xFF9F)
                break;
            ++end;
        }
        const QByteArray piece = foldedForSearch(text.mid(i, end - i));
        folded += piece;
        pieceStarts.append(i);
        for (qsizetype b = 0; b < piece.size(); ++b)
            pieceOfByte.append(pieceStarts.size() - 1);
        i = end;
    }
    pieceStarts.append(text.size());

    QList<TextSpan> spans;
    for (const QByteArray& word : words) {
        for (qsizetype at = folded.indexOf(word); at >= 0; at = folded.indexOf(word, at + 1)) {
            const qsizetype first = pieceStarts[pieceOfByte[at]];
            const qsizetype last = pieceStarts[pieceOfByte[at + word.size() - 1] + 1];
            spans.append({first, last - first});
        }
    }
    std::sort(spans.begin(), spans.end(),
              [](const TextSpan& a, const TextSpan& b) { return a.start < b.start; });
    // Overlapping words make one span.
    QList<TextSpan> merged;
    for (const TextSpan& span : spans) {
        if (!merged.isEmpty() && span.start <= merged.last().start + merged.last().length) {
            TextSpan& last = merged.last();
            last.length = qMax(last.start + last.length, span.start + span.length) - last.start;
        } else {
            merged.append(span);
        }
    }
    return merged;
}

} // namespace report
