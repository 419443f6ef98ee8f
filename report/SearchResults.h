#pragma once

#include "ScheduleEntries.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QStyledItemDelegate>

class QTextDocument;

namespace report {

// The records a word search found, one row each: the date, the title and the words in
// context, a short piece of the text (or of the keys) around the first place a word occurs.
// Qt::DisplayRole gives the plain text; highlightRole gives it as HTML with every place of a
// word marked; firstWordRole gives where in the plain text the first word found begins (-1
// when none is in it).
class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int highlightRole = Qt::UserRole + 1;
    static constexpr int firstWordRole = Qt::UserRole + 2;
    enum Column { DateColumn, TitleColumn, ContextColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setResults(QVector<ScheduleEntry> entries, QList<QByteArray> words);
    const QVector<ScheduleEntry>& entries() const { return entries_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString shownText(const ScheduleEntry& entry, int column) const;

    QVector<ScheduleEntry> entries_;
    QList<QByteArray> words_;
};

// Draws the marked HTML of SearchResultsModel's cells. A cell too narrow to show its first word
// found where it stands is drawn moved to the left, so that the word is in view with a little
// of what precedes it.
class HighlightDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // How far a cell `width` wide is drawn moved to the left to show its first word found.
    static qreal wordShift(const QTextDocument& document, const QModelIndex& index, int width);
};

} // namespace report
