#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace store::calendar {

// The content lines of an iCalendar file: each physical line with the lines folded onto it
// (those that begin with a blank or a tab) joined back, line ends of either kind removed.
class ContentLines {
public:
    explicit ContentLines(const QByteArray& bytes);

    // The next content line and the physical line it starts on; false at the end. `line`
    // keeps its memory from one line to the next.
    bool next(QByteArray& line, int& number);
    // The physical line after the last one read.
    int endLine() const { return physical_ + 1; }
    qint64 position() const { return position_; }

private:
    QByteArrayView physicalLine();

    const QByteArray& bytes_;
    qint64 position_ = 0;
    int physical_ = 0;
};

// True when `line` is "BEGIN:<name>" or "END:<name>" (`keyword` given upper-case), letter case
// aside; `name` receives the component's name in upper case.
bool isComponentLine(const QByteArray& line, const char* keyword, QByteArray& name);

// The property name of a content line as written ("CATEGORIES", "categories"), empty when
// it has none.
QByteArrayView propertyName(const QByteArray& line);

// True when the line's property name is `name` (given upper-case), letter case aside.
bool hasPropertyName(const QByteArray& line, QByteArrayView name);

// True when the line's value is empty ("SUMMARY:").
bool hasEmptyValue(const QByteArray& line);

// The values of a text list property (CATEGORIES:a\,b,c gives "a,b" and "c"), escapes decoded.
QStringList textListValues(const QByteArray& line);

} // namespace store::calendar
