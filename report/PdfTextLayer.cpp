/*
 * Rewrites a finished PDF file in place so that text taken from it gives ideographs where its
 * ToUnicode maps name CJK radicals. It finds the cross-reference table through startxref and reads
 * the objects in the 64 MiB before it. It rewrites each ToUnicode map stream whose destinations
 * include radicals, then writes the objects back with a new table and trailer. The font chooses
 * each radical's ideograph: first the ideograph that shares the radical's glyph, otherwise the
 * radical's NFKC compatibility form.
 */
#include "PdfTextLayer.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace report {

namespace {

// The fonts and their maps follow the pages, at the end of the file: only this much before the
// cross-reference table is looked at.
constexpr qint64 FONT_REGION = 64 * 1024 * 1024;

// A stream counts as a ToUnicode map only if it begins with this text.
const QByteArray cmapStart = "/CIDInit /ProcSet findresource begin";

// Together the two radical blocks cover 352 code points, the size of the table built below.
constexpr char16_t RADICALS_FIRST = 0x2E80; // CJK Radicals Supplement, then Kangxi Radicals
constexpr char16_t RADICALS_LAST = 0x2FDF;
constexpr char16_t IDEOGRAPHS_FIRST = 0x4E00; // CJK Unified Ideographs
constexpr char16_t IDEOGRAPHS_LAST = 0x9FFF;

// For each radical, the ideograph it stands for: the one `font` draws with the radical's glyph,
// or the radical's compatibility form; 0 for a radical with neither.
std::vector<char16_t> ideographsOfRadicals(const QFont& font) {
    // Entries stay 0 for radicals that get no ideograph.
    std::vector<char16_t> ideographs(RADICALS_LAST - RADICALS_FIRST + 1, 0);
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    QHash<quint32, char16_t> ideographOfGlyph;
    if (raw.isValid()) {
        QString all;
        // All 20,992 ideographs go into one string, so a single call returns all their glyphs.
        for (char16_t c = IDEOGRAPHS_FIRST; c <= IDEOGRAPHS_LAST; ++c)
            all.append(QChar(c));
        const QList<quint32> glyphs = raw.glyphIndexesForString(all);
        // When several ideographs share a glyph the lowest one is kept; glyph 0, meaning not
        // drawn, is never recorded.
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                ideographOfGlyph.insert(glyphs[i], char16_t(IDEOGRAPHS_FIRST + i));
    }
    for (char16_t radical = RADICALS_FIRST; radical <= RADICALS_LAST; ++radical) {
        char16_t& ideograph = ideographs[radical - RADICALS_FIRST];
        if (raw.isValid()) {
            // A radical the font cannot draw, glyph 0, keeps 0 here and falls through to its
            // compatibility form.
            const QList<quint32> glyph = raw.glyphIndexesForString(QString(QChar(radical)));
            if (!glyph.isEmpty() && glyph[0] != 0)
                ideograph = ideographOfGlyph.value(glyph[0], 0);
        }
        // Only a one-character NFKC form that differs from the radical is taken; the Kangxi
        // radicals, for example, each have such a form.
        const QString form = QString(QChar(radical)).normalized(QString::NormalizationForm_KC);
        if (ideograph == 0 && form.size() == 1 && form[0] != QChar(radical))
            ideograph = form[0].unicode();
    }
    return ideographs;
}

// Maps the destinations of ToUnicode maps: each radical to its ideograph.
class Ideographs {
public:
    explicit Ideographs(const QFont& font) : ofRadical_(ideographsOfRadicals(font)) {}

    // Codes outside the radical blocks, and radicals with no ideograph, pass through unchanged.
    uint of(uint code) const {
        if (code < RADICALS_FIRST || code > RADICALS_LAST)
            return code;
        const char16_t ideograph = ofRadical_[code - RADICALS_FIRST];
        return ideograph ? ideograph : code;
    }

private:
    std::vector<char16_t> ofRadical_;
};

QByteArray hex4(uint code) {
    // Upper-case hex padded to at least four digits; e.g. 0x41 gives 0041.
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
}

// One destination code of a map, <XXXX>, with the radical replaced.
QByteArray mappedToken(const Ideographs& ideographs, const QByteArray& hex) {
    // Destinations that are not a single four-digit code, such as multi-unit strings, are kept as
    // written.
    if (hex.size() != 4)
        return '<' + hex + '>';
    return '<' + hex4(ideographs.of(hex.toUInt(nullptr, 16))) + '>';
}

// A ToUnicode map with every radical among its destinations replaced. A range whose
// destinations run on from a radical becomes a list, since the ideographs do not run on.
QByteArray mappedCmap(const Ideographs& ideographs, const QByteArray& cmap) {
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>"));
    QList<QByteArray> lines = cmap.split('\n');
    bool inRanges = false;
    bool inChars = false;
    for (QByteArray& line : lines) {
        // Keywords are matched at the line's end so that a leading count before them is allowed;
        // lines outside the sections are copied unchanged.
        if (line.endsWith("beginbfrange") || line.endsWith("beginbfchar")) {
            inRanges = line.endsWith("beginbfrange");
            inChars = !inRanges;
            continue;
        }
        if (line == "endbfrange" || line == "endbfchar") {
            inRanges = inChars = false;
            continue;
        }
        if (!inRanges && !inChars)
            continue;
        QList<QByteArray> codes;
        for (auto it = token.globalMatch(QString::fromLatin1(line)); it.hasNext();)
            codes.append(it.next().captured(1).toLatin1());
        // A line needs at least a source and a destination to be rebuilt.
        if (codes.size() < 2)
            continue;
        QByteArray rebuilt;
        if (inChars) {
            rebuilt = '<' + codes[0] + "> " + mappedToken(ideographs, codes[1]);
        } else if (!line.contains('[') && codes.size() == 3 && codes[2].size() == 4) {
            const uint first = codes[0].toUInt(nullptr, 16);
            const uint last = codes[1].toUInt(nullptr, 16);
            const uint target = codes[2].toUInt(nullptr, 16);
            bool touched = false;
            QList<QByteArray> targets;
            // The last >= first test ends the loop at once for a reversed range, whose unsigned
            // difference would otherwise be huge.
            for (uint i = 0; i <= last - first && last >= first; ++i) {
                touched |= ideographs.of(target + i) != target + i;
                targets.append(mappedToken(ideographs, hex4(target + i)));
            }
            // Ranges with no radical among their targets keep their compact form.
            if (!touched)
                continue;
            rebuilt = '<' + codes[0] + "> <" + codes[1] + "> [" + targets.join(' ') + " ]";
        } else {
            // Array ranges have each listed destination mapped in place.
            QList<QByteArray> targets;
            for (qsizetype i = 2; i < codes.size(); ++i)
                targets.append(mappedToken(ideographs, codes[i]));
            rebuilt = '<' + codes[0] + "> <" + codes[1] + "> [" + targets.join(' ') + " ]";
        }
        line = rebuilt;
    }
    return lines.join('\n');
}

// An object "N 0 obj << /Length L >> stream …" whose stream is a ToUnicode map, rewritten; the
// object itself when it is none.
QByteArray mappedObject(const Ideographs& ideographs, const QByteArray& object) {
    static const QRegularExpression head(
        QStringLiteral("^\\d+ 0 obj\\n<< /Length (\\d+) >>\\nstream\\n"));
    // Only objects whose header has exactly this shape, with a direct /Length, are examined, and
    // the match looks only at the first 80 bytes.
    const QRegularExpressionMatch match = head.match(QString::fromLatin1(object.left(80)));
    if (!match.hasMatch())
        return object;
    const qsizetype start = match.capturedEnd(0);
    const qsizetype length = match.captured(1).toLongLong();
    // The stream must start with the map text and fit inside the object; otherwise the object is
    // kept byte for byte.
    if (!object.mid(start).startsWith(cmapStart) || start + length > object.size())
        return object;
    const QByteArray cmap = mappedCmap(ideographs, object.mid(start, length));
    // The /Length number is replaced by the new map's size, and what follows the old stream, such
    // as endstream and endobj, is kept.
    return object.left(match.capturedStart(1)) + QByteArray::number(cmap.size()) +
           object.mid(match.capturedEnd(1), start - match.capturedEnd(1)) + cmap +
           object.mid(start + length);
}

struct XrefEntry {
    qint64 offset = 0;
    int number = 0;
};

} // namespace

bool restoreIdeographs(QFile& pdf, const QFont& font) {
    // The end of the file: "startxref", the table's place, "%%EOF".
    const qint64 size = pdf.size();
    // Only the last 64 bytes are searched for startxref.
    if (!pdf.seek(qMax<qint64>(0, size - 64)))
        return false;
    const QByteArray end = pdf.read(64);
    const qsizetype startxref = end.lastIndexOf("startxref");
    if (startxref < 0)
        return false;
    // The number on the line after startxref is the table's byte offset.
    const qint64 xrefAt =
        end.mid(startxref + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (xrefAt <= 0 || xrefAt >= size || !pdf.seek(xrefAt))
        return false;
    // The table and the trailer run to the end of the file.
    const QByteArray table = pdf.read(size - xrefAt);
    // "xref\n0 N\n" then N entries of 20 bytes, then the trailer.
    static const QRegularExpression tableHead(QStringLiteral("^xref\\n0 (\\d+)\\n"));
    const QRegularExpressionMatch head = tableHead.match(QString::fromLatin1(table.left(40)));
    if (!head.hasMatch())
        return false;
    const int count = head.captured(1).toInt();
    const qsizetype entriesAt = head.capturedEnd(0);
    // Each classic table entry is 20 bytes, so with 5 entries the trailer must start 100 bytes
    // after the head.
    const qsizetype trailerAt = entriesAt + qsizetype(count) * 20;
    if (!table.mid(trailerAt).startsWith("trailer"))
        return false;
    std::vector<XrefEntry> objects;
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = table.mid(entriesAt + qsizetype(i) * 20, 20);
        // Byte 17 of an entry holds its type; only in-use 'n' objects are collected, each with its
        // 10-digit offset and object number.
        if (entry.at(17) == 'n')
            objects.push_back({entry.left(10).toLongLong(), i});
    }
    // Sorting by offset lets each object's bytes run to the next object's start, and the last
    // object's run to the table.
    std::sort(objects.begin(), objects.end(),
              [](const XrefEntry& a, const XrefEntry& b) { return a.offset < b.offset; });

    // The objects of the region, rewritten one by one.
    const auto first =
        std::lower_bound(objects.begin(), objects.end(), xrefAt - FONT_REGION,
                         [](const XrefEntry& e, qint64 offset) { return e.offset < offset; });
    // With no object in the region there is nothing to rewrite.
    if (first == objects.end())
        return false;
    // The region begins at the first object at or after 64 MiB before the table, not at that exact
    // offset, so no object is split.
    const qint64 regionAt = first->offset;
    if (!pdf.seek(regionAt))
        return false;
    const QByteArray region = pdf.read(xrefAt - regionAt);
    const Ideographs ideographs(font);
    QByteArray rewritten;
    std::vector<qint64> newOffsets(size_t(count), -1);
    for (auto it = first; it != objects.end(); ++it) {
        const qint64 next = it + 1 == objects.end() ? xrefAt : (it + 1)->offset;
        // Each object's new offset is where it lands in the rewritten bytes; objects before the
        // region keep -1 and their old entries.
        newOffsets[size_t(it->number)] = regionAt + rewritten.size();
        rewritten += mappedObject(ideographs, region.mid(it->offset - regionAt, next - it->offset));
    }
    // When no map changed, the file is left exactly as it was.
    if (rewritten == region)
        return true;

    QByteArray newTable = "xref\n0 " + QByteArray::number(count) + '\n';
    for (int i = 0; i < count; ++i) {
        QByteArray entry = table.mid(entriesAt + qsizetype(i) * 20, 20);
        if (newOffsets[size_t(i)] >= 0)
            entry.replace(0, 10, QByteArray::number(newOffsets[size_t(i)]).rightJustified(10, '0'));
        newTable += entry;
    }
    // The trailer dictionary is kept up to its startxref, which is written again with the new
    // table's offset, right after the rewritten region.
    const qsizetype trailerEnd = table.lastIndexOf("startxref");
    newTable += table.mid(trailerAt, trailerEnd - trailerAt);
    newTable += "startxref\n" + QByteArray::number(regionAt + rewritten.size()) + "\n%%EOF\n";
    // The new bytes overwrite the file from the region's start, and the file is cut after the new
    // table in case it is now shorter.
    return pdf.seek(regionAt) && pdf.write(rewritten) == rewritten.size() &&
           pdf.write(newTable) == newTable.size() && pdf.resize(pdf.pos()) && pdf.flush();
}

} // namespace report
