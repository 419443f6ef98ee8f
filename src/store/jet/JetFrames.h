#pragma once

// The framed messages the Jet reader child program writes to its parent over a pipe. Plain
// C++ without Qt, so that the child stays small.
//
// Every frame is one kind byte, a 32-bit little-endian payload length, then the payload.
// Numbers inside a payload are little-endian; a text is a 32-bit length and UTF-8 bytes.

#include <cstdint>
#include <cstring>
#include <string>

namespace jetframes {

enum Kind : char {
    // Payload: u32 number of rows the table says it holds (deleted ones may be among them).
    Total = 'N',
    // Payload: i64 ID, u8 has date, f64 stored date, u32 undecodable characters, then the
    // title, the first key, the second key and the schedule text as texts.
    Record = 'R',
    // Payload: u8 failure reason, then a text naming what failed (a table or column name).
    Failure = 'F',
    // Payload: u32 number of records sent. The reader wrote everything.
    End = 'E',
};

enum Reason : uint8_t {
    CannotOpen = 1,
    NoTable = 2,
    NoColumn = 3,
    WrongColumnType = 4,
    BadValue = 5,
};

// Frames and payloads are capped so that a malformed file cannot make either side allocate
// without bound.
constexpr uint32_t MAX_PAYLOAD = 64u * 1024 * 1024;

inline void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void putU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}
inline void putF64(std::string& out, double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    putU64(out, bits);
}
inline void putText(std::string& out, const std::string& text) {
    putU32(out, uint32_t(text.size()));
    out += text;
}

// Reads a payload front to back; any read past its end marks it broken instead of reading on.
class PayloadReader {
public:
    PayloadReader(const char* data, size_t size) : p_(data), end_(data + size) {}
    bool broken() const { return broken_; }
    bool atEnd() const { return p_ == end_; }

    uint64_t u64(int bytes = 8) {
        if (size_t(end_ - p_) < size_t(bytes)) {
            broken_ = true;
            p_ = end_;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(uint8_t(p_[i])) << (8 * i);
        p_ += bytes;
        return v;
    }
    uint32_t u32() { return uint32_t(u64(4)); }
    uint8_t u8() { return uint8_t(u64(1)); }
    double f64() {
        const uint64_t bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::string text() {
        const uint32_t size = u32();
        if (size_t(end_ - p_) < size) {
            broken_ = true;
            p_ = end_;
            return {};
        }
        std::string s(p_, size);
        p_ += size;
        return s;
    }

private:
    const char* p_;
    const char* end_;
    bool broken_ = false;
};

} // namespace jetframes
