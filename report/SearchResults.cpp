#include "SearchResults.h"

#include "WordSearch.h"
#include "common/LineBreaks.h"
#include "store/Dates.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace report {

namespace {

// Characters shown before the first word found, and in all.
constexpr qsizetype contextBefore = 12;
constexpr qsizetype contextLength = 60;

// The text whose words in context a row shows: the record's text, or, when no word stands in
// it, its keys.
QString contextSource(const ScheduleEntry& entry, const QList<QByteArray>& words) {
    if (!wordSpans(entry.text, words).isEmpty())
        return entry.text;
    return QStringLiteral("検索キー１：") + entry.key1 + QStringLiteral("　検索キー２：") +
           entry.key2;
}

// A text on one line: its line breaks shown as blanks.
QString onOneLine(const QString& text) {
    return common::withLineFeeds(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// `text` as HTML with each place of a word marked.
QString marked(const QString& text, const QList<QByteArray>& words) {
    QString html;
    qsizetype at = 0;
    for (const TextSpan& span : wordSpans(text, words)) {
        html += text.mid(at, span.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:#ffe066; font-weight:bold\">") +
                text.mid(span.start, span.length).toHtmlEscaped() + QStringLiteral("</span>");
        at = span.start + span.length;
    }
    return html + text.mid(at).toHtmlEscaped();
}

} // namespace

void SearchResultsModel::setResults(QVector<ScheduleEntry> entries, QList<QByteArray> words) {
    beginResetModel();
    entries_ = std::move(entries);
    words_ = std::move(words);
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString SearchResultsModel::shownText(const ScheduleEntry& entry, int column) const {
    switch (column) {
    case DateColumn:
        return entry.date.isValid() ? store::dates::shortText(entry.date)
                                    : QStringLiteral("日付なし");
    case TitleColumn:
        return entry.title;
    default: {
        const QString source = onOneLine(contextSource(entry, words_));
        const QList<TextSpan> spans = wordSpans(source, words_);
        const qsizetype start =
            spans.isEmpty() ? 0 : qMax<qsizetype>(0, spans[0].start - contextBefore);
        QString piece = source.mid(start, contextLength);
        if (start > 0)
            piece.prepend(QStringLiteral("…"));
        if (start + contextLength < source.size())
            piece.append(QStringLiteral("…"));
        return piece;
    }
    }
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const ScheduleEntry& entry = entries_[index.row()];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return shownText(entry, index.column());
    if (role == highlightRole)
        return marked(shownText(entry, index.column()), words_);
    if (role == firstWordRole) {
        const QList<TextSpan> spans = wordSpans(shownText(entry, index.column()), words_);
        return spans.isEmpty() ? -1 : spans[0].start;
    }
    return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DateColumn:
        return QStringLiteral("日付");
    case TitleColumn:
        return QStringLiteral("タイトル");
    default:
        return QStringLiteral("前後の文");
    }
}

qreal HighlightDelegate::wordShift(const QTextDocument& document, const QModelIndex& index,
                                   int width) {
    const int at = index.data(SearchResultsModel::firstWordRole).toInt();
    if (at < 0)
        return 0;
    const QTextBlock block = document.firstBlock();
    const QTextLine line = block.layout()->lineForTextPosition(at);
    if (!line.isValid())
        return 0;
    const qreal wordLeft = line.cursorToX(at);
    // Where the word's first characters fit, nothing moves; otherwise the word comes to a
    // quarter of the cell's width.
    if (wordLeft + QFontMetricsF(document.defaultFont()).height() * 3 <= width)
        return 0;
    return qMax<qreal>(0, wordLeft - width / 4.0);
}

void HighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The cell's background, selection and focus as usual, then the marked text over it.
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    plain.text.clear();
    plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);

    QTextDocument document;
    document.setDefaultFont(option.font);
    document.setDocumentMargin(2);
    // Blanks as they stand, so that places in the text are places in the document.
    document.setHtml(QStringLiteral("<div style=\"white-space:pre\">") +
                     index.data(SearchResultsModel::highlightRole).toString() +
                     QStringLiteral("</div>"));
    painter->save();
    // Centred in the row's height, as the plain cells of a table are.
    const qreal top = (option.rect.height() - document.size().height()) / 2;
    const qreal shift = wordShift(document, index, option.rect.width());
    painter->translate(option.rect.left() - shift, option.rect.top() + qMax<qreal>(0, top));
    painter->setClipRect(QRectF(QPointF(shift, -qMax<qreal>(0, top)), option.rect.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, option.state & QStyle::State_Selected
                                                 ? option.palette.highlightedText().color()
                                                 : option.palette.text().color());
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

} // namespace report
