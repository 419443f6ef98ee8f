#include "store/calendar/CalendarLines.h"

namespace store::calendar {

ContentLines::ContentLines(const QByteArray& bytes) : bytes_(bytes) {
    // A byte order mark before the first line is no part of it.
    if (bytes_.startsWith("\xEF\xBB\xBF"))
        position_ = 3;
}

QByteArrayView ContentLines::physicalLine() {
    const qint64 end = bytes_.indexOf('\n', position_);
    const qint64 stop = end < 0 ? bytes_.size() : end;
    QByteArrayView line(bytes_.constData() + position_, stop - position_);
    position_ = end < 0 ? bytes_.size() : end + 1;
    ++physical_;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool ContentLines::next(QByteArray& line, int& number) {
    if (position_ >= bytes_.size())
        return false;
    number = physical_ + 1;
    // Shrinking keeps the memory: a line costs no allocation once the longest one was read.
    line.resize(0);
    line.append(physicalLine());
    while (position_ < bytes_.size() && (bytes_[position_] == ' ' || bytes_[position_] == '\t'))
        line.append(physicalLine().sliced(1));
    return true;
}

bool isComponentLine(const QByteArray& line, const char* keyword, QByteArray& name) {
    const qsizetype length = qstrlen(keyword);
    if (line.size() <= length + 1 || line[length] != ':' ||
        qstrnicmp(line.constData(), keyword, length) != 0)
        return false;
    name = line.mid(length + 1).trimmed().toUpper();
    return true;
}

QByteArrayView propertyName(const QByteArray& line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ';')
        ++end;
    return end < line.size() ? QByteArrayView(line.constData(), end) : QByteArrayView();
}

bool hasPropertyName(const QByteArray& line, QByteArrayView name) {
    const QByteArrayView written = propertyName(line);
    return written.size() == name.size() &&
           qstrnicmp(written.data(), name.data(), name.size()) == 0;
}

namespace {

// Where the value begins: after the first colon that is not inside a quoted parameter value.
qsizetype valueStart(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (line[at] == '"')
            quoted = !quoted;
        else if (line[at] == ':' && !quoted)
            return at + 1;
    }
    return line.size();
}

} // namespace

bool hasEmptyValue(const QByteArray& line) {
    return valueStart(line) == line.size();
}

QStringList textListValues(const QByteArray& line) {
    QStringList values;
    QByteArray value;
    for (qsizetype i = valueStart(line); i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            const char escaped = line[++i];
            value += (escaped == 'n' || escaped == 'N') ? '\n' : escaped;
        } else if (c == ',') {
            values.append(QString::fromUtf8(value));
            value.clear();
        } else {
            value += c;
        }
    }
    values.append(QString::fromUtf8(value));
    values.removeAll(QString());
    return values;
}

} // namespace store::calendar
