/*
 * Turns Jet text bytes into UTF-8 and counts what cannot be decoded. For Jet 4, codeUnits first
 * undoes the FF FE compression to get UTF-16 code units, then decodeJet4Text joins surrogate pairs
 * and writes each code point through appendUtf8. CodePageDecoder opens one iconv converter in its
 * constructor and reuses it for every value, resetting its shift state each time; if the converter
 * cannot be opened it passes ASCII through and replaces every other byte. Each undecodable unit or
 * byte becomes U+FFFD and adds one to undecodable.
 */
#include "JetText.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Encodes one code point in 1 to 4 bytes by range; for example U+00E9 takes the two-byte branch as
// 0xC0|3 = C3 and 0x80|0x29 = A9. Callers replace lone surrogates before they reach here.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

bool isHighSurrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The UTF-16 code units of a Jet 4 value, undoing the compression; an odd byte left over is
// reported through `oddByte`.
std::vector<char16_t> codeUnits(const unsigned char* bytes, size_t size, bool& oddByte) {
    std::vector<char16_t> units;
    units.reserve(size);
    oddByte = false;
    // Compressed form: reading starts one byte per unit, and each zero byte switches width and is
    // dropped; for example FF FE 41 00 42 30 gives 'A' and then 0x3042.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        bool oneByte = true;
        for (size_t i = 2; i < size;) {
            if (bytes[i] == 0) {
                oneByte = !oneByte;
                ++i;
            } else if (oneByte) {
                units.push_back(bytes[i++]);
            } else if (i + 1 < size) {
                units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
                i += 2;
            } else {
                oddByte = true;
                break;
            }
        }
        return units;
    }
    // Uncompressed form: little-endian pairs, with a trailing odd byte skipped here and flagged
    // below.
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    oddByte = size % 2 != 0;
    return units;
}

} // namespace

DecodedText decodeJet4Text(const unsigned char* bytes, size_t size) {
    bool oddByte = false;
    const std::vector<char16_t> units = codeUnits(bytes, size, oddByte);
    DecodedText result;
    // Three bytes per unit covers any BMP character, and a surrogate pair of two units needs only
    // four.
    result.utf8.reserve(units.size() * 3);
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            appendUtf8(result.utf8, 0x10000 + ((char32_t(u) - 0xD800) << 10) +
                                        (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            appendUtf8(result.utf8, REPLACEMENT);
            ++result.undecodable;
        } else {
            appendUtf8(result.utf8, u);
        }
    }
    // The odd byte adds exactly one replacement, after the decoded text.
    if (oddByte) {
        appendUtf8(result.utf8, REPLACEMENT);
        ++result.undecodable;
    }
    return result;
}

// iconv_open returns iconv_t(-1) for an unknown charset; that value is kept and tested in decode
// and the destructor.
CodePageDecoder::CodePageDecoder(const char* charset) : cd_(iconv_open("UTF-8", charset)) {}

CodePageDecoder::~CodePageDecoder() {
    if (cd_ != iconv_t(-1))
        iconv_close(cd_);
}

DecodedText CodePageDecoder::decode(const unsigned char* bytes, size_t size) {
    DecodedText result;
    if (cd_ == iconv_t(-1)) {
        // No converter for this code page: every byte above ASCII is undecodable.
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i] < 0x80) {
                result.utf8.push_back(char(bytes[i]));
            } else {
                appendUtf8(result.utf8, REPLACEMENT);
                ++result.undecodable;
            }
        }
        return result;
    }
    // Without this reset, a value in a stateful encoding could start in the shift state the
    // previous value left.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr); // a fresh shift state per value
    std::string out(size * 4 + 4, '\0');
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    size_t inLeft = size;
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // A result other than -1 means all input was converted.
        if (iconv(cd_, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen: four bytes of UTF-8 per byte of input are enough
        // An invalid or cut-off sequence: one byte is replaced, the rest read on.
        const size_t written = size_t(outPtr - out.data());
        out.resize(written);
        appendUtf8(out, REPLACEMENT);
        out.resize(written + 3 + inLeft * 4 + 4, '\0');
        outPtr = out.data() + written + 3;
        outLeft = out.size() - written - 3;
        ++result.undecodable;
        ++in;
        --inLeft;
    }
    // Cuts off the unused zero bytes at the end of the buffer.
    out.resize(size_t(outPtr - out.data()));
    result.utf8 = std::move(out);
    return result;
}
