#include "SearchFolding.h"

#include <QStringDecoder>
#include <array>
#include <memory>
#include <vector>

namespace report {

namespace {

QByteArray lowerAscii(QByteArray text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

QByteArray foldedSlowly(const QString& text) {
    return lowerAscii(text.normalized(QString::NormalizationForm_KC).toUtf8());
}

// Characters that compose with the character before them although they are starters (NFC
// quick check "maybe", canonical combining class 0): Indic vowel signs and Hangul jamo.
bool composesWithPrevious(char32_t c) {
    switch (c) {
    case 0x09BE:
    case 0x09D7:
    case 0x0B3E:
    case 0x0B56:
    case 0x0B57:
    case 0x0BBE:
    case 0x0BD7:
    case 0x0C56:
    case 0x0CC2:
    case 0x0CD5:
    case 0x0CD6:
    case 0x0D3E:
    case 0x0D57:
    case 0x0DCF:
    case 0x0DDF:
    case 0x102E:
    case 0x1B35:
        return true;
    default:
        return (c >= 0x1161 && c <= 0x1175) || (c >= 0x11A8 && c <= 0x11C2);
    }
}

// A character of the Basic Multilingual Plane whose folded form does not depend on its
// neighbours: it is a starter, nothing composes with it, and its own folded form holds only
// such characters. A text made of these folds character by character.
bool standsAlone(char32_t c) {
    return QChar::combiningClass(c) == 0 && !composesWithPrevious(c);
}

// How each BMP character folds on its own: unchanged, replaced by a fixed text, or only
// within its whole text (the slow way).
class FoldingTable {
public:
    enum Kind : quint8 { Same, Replaced, Slow };

    FoldingTable() {
        kinds_.fill(Same);
        offsets_.fill(0);
        for (char32_t c = 'A'; c <= 'Z'; ++c)
            setReplacement(c, QByteArray(1, char(c - 'A' + 'a')));
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) {
                kinds_[c] = Slow;
                continue;
            }
            const QString alone{QChar(char16_t(c))};
            const QString normal = alone.normalized(QString::NormalizationForm_KC);
            if (!standsAlone(c)) {
                kinds_[c] = Slow;
            } else if (normal != alone || normal.toUtf8() != lowerAscii(normal.toUtf8())) {
                bool safe = true;
                for (QChar part : normal)
                    safe = safe && !part.isSurrogate() && standsAlone(part.unicode());
                if (safe)
                    setReplacement(c, lowerAscii(normal.toUtf8()));
                else
                    kinds_[c] = Slow;
            }
        }
    }

    Kind kind(char32_t c) const { return Kind(kinds_[c]); }
    QByteArrayView replacement(char32_t c) const {
        const quint32 at = offsets_[c];
        return QByteArrayView(pool_.data() + (at >> 8), at & 0xFF);
    }

private:
    void setReplacement(char32_t c, const QByteArray& folded) {
        kinds_[c] = Replaced;
        offsets_[c] = quint32(pool_.size()) << 8 | quint32(folded.size());
        pool_.insert(pool_.end(), folded.begin(), folded.end());
    }

    std::array<quint8, 0x10000> kinds_;
    std::array<quint32, 0x10000> offsets_; // place in pool_ << 8 | length
    std::vector<char> pool_;
};

const FoldingTable& table() {
    static const auto instance = std::make_unique<FoldingTable>();
    return *instance;
}

// Reads one UTF-8 character of two or three bytes at `p`; 0 for anything else (four-byte
// characters and broken sequences, which take the slow way).
char32_t decodeBmp(const unsigned char* p, const unsigned char* end, int& length) {
    if (p[0] >= 0xC2 && p[0] <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        length = 2;
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    }
    if (p[0] >= 0xE0 && p[0] <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
        (p[2] & 0xC0) == 0x80) {
        const char32_t c = char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        length = 3;
        return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? c : 0;
    }
    return 0;
}

// Folds the whole text through QString, for the texts that cannot be folded character by
// character.
QByteArrayView foldedWhole(QByteArrayView utf8, std::string& buffer) {
    // A byte order mark at the start is a character of the text like any other.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QByteArray folded = foldedSlowly(decode(utf8));
    buffer.assign(folded.constData(), size_t(folded.size()));
    return QByteArrayView(buffer.data(), qsizetype(buffer.size()));
}

} // namespace

QByteArray foldedForSearch(const QString& text) {
    std::string buffer;
    const QByteArray utf8 = text.toUtf8();
    return foldedForSearch(utf8, buffer).toByteArray();
}

QByteArrayView foldedForSearch(QByteArrayView utf8, std::string& buffer) {
    const FoldingTable& folding = table();
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = begin + utf8.size();
    const unsigned char* copiedUpTo = begin; // bytes before this are in buffer already
    bool changed = false;
    for (const unsigned char* p = begin; p < end;) {
        char32_t c = *p;
        int length = 1;
        if (c >= 0x80) {
            c = decodeBmp(p, end, length);
            if (c == 0)
                return foldedWhole(utf8, buffer);
        }
        const FoldingTable::Kind kind = folding.kind(c);
        if (kind == FoldingTable::Same) {
            p += length;
            continue;
        }
        if (kind == FoldingTable::Slow)
            return foldedWhole(utf8, buffer);
        if (!changed) {
            buffer.clear();
            buffer.reserve(size_t(utf8.size()) + 16);
            changed = true;
        }
        buffer.append(reinterpret_cast<const char*>(copiedUpTo), size_t(p - copiedUpTo));
        const QByteArrayView replacement = folding.replacement(c);
        buffer.append(replacement.data(), size_t(replacement.size()));
        p += length;
        copiedUpTo = p;
    }
    if (!changed)
        return utf8;
    buffer.append(reinterpret_cast<const char*>(copiedUpTo), size_t(end - copiedUpTo));
    return QByteArrayView(buffer.data(), qsizetype(buffer.size()));
}

} // namespace report
