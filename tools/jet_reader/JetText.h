#pragma once

// Turns the bytes of a Jet text or memo value into UTF-8. Characters that cannot be decoded
// become U+FFFD and are counted, so that the user hears of them instead of finding "?".

#include <cstddef>
#include <iconv.h>
#include <string>

struct DecodedText {
    std::string utf8;
    unsigned undecodable = 0;
};

// Jet 4 stores UTF-16LE, optionally "compressed" (marked by FF FE: runs of one byte per
// character, switched to two bytes per character and back by a zero byte). Surrogate pairs
// are joined; a lone surrogate or an odd trailing byte counts as undecodable.
DecodedText decodeJet4Text(const unsigned char* bytes, size_t size);

// Jet 3 stores the text in the file's code page. One converter serves every value.
class CodePageDecoder {
public:
    // `charset` as iconv names it, e.g. "CP932"; when iconv does not know it, every byte
    // above ASCII counts as undecodable.
    explicit CodePageDecoder(const char* charset);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    DecodedText decode(const unsigned char* bytes, size_t size);

private:
    iconv_t cd_;
};
