#pragma once

// The content the crash-safety driver writes into a record at each save. Every field follows
// from one generation number, so a record that holds fields of two different saves, or a
// field cut short, never equals the content of any generation.

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <QVariantList>

namespace crash {

struct Content {
    QDate date;
    QString title;
    QString key1;
    QString key2;
    QString text;
};

inline Content contentOf(qint64 generation) {
    QRandomGenerator random(quint32(generation * 2654435761u));
    Content content;
    content.date = QDate(2000, 1, 1).addDays(generation % 20000);
    content.title = QStringLiteral("予定%1").arg(generation);
    content.key1 = QStringLiteral("鍵'%1").arg(generation);
    content.key2 = QStringLiteral("%_;-- AND \"%1").arg(generation);
    // Up to some 40,000 characters: a save then spans many pages of the file.
    const int lines = int(random.bounded(1, 400));
    for (int line = 0; line < lines; ++line) {
        content.text += QStringLiteral("%1行目 ").arg(line) +
                        QString(int(random.bounded(1, 100)), QChar(char16_t(u'記' + line % 16)));
        content.text += QStringLiteral("\r\n");
    }
    content.text += QString::number(generation);
    return content;
}

// The values the table holds for a record of that generation, ID first; generation 0 is a
// record just added, with no values.
inline QVariantList storedValuesOf(qint64 id, qint64 generation) {
    if (generation == 0)
        return {id, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    const Content c = contentOf(generation);
    return {id, c.date.toString(Qt::ISODate), c.title, c.key1, c.key2, c.text};
}

} // namespace crash
