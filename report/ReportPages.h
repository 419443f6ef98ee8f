#pragma once

#include <QString>
#include <QTextFormat>
#include <vector>

class QTextBlockFormat;
class QTextDocument;
class QTextFrameFormat;

namespace report {

// How the report marks its parts for the page breaks: a day's heading stays with the entry
// under it, and an entry frame names the line that heads its continuation on a later page.
constexpr int DAY_HEADING_PROPERTY = QTextFormat::UserProperty + 1;
constexpr int CONTINUED_LABEL_PROPERTY = QTextFormat::UserProperty + 2;

// One page: the part of the laid-out report from `top` to `bottom`, headed by `continued`
// ("2026年12月13日（日）　会議（続き）") when it begins inside an entry.
struct PageSlice {
    qreal top = 0;
    qreal bottom = 0;
    QString continued;
};

// Cuts the report, laid out as one long page, into pages `pageHeight` high: an entry that
// fits on a page is not split, a day's heading goes to the page of its first entry, and an
// entry longer than a page breaks between two lines and goes on below a continuation line
// `continuedHeight` high.
std::vector<PageSlice> pageSlices(const QTextDocument& laidOut, qreal pageHeight,
                                  qreal continuedHeight);

} // namespace report
