#pragma once

#include <QtGlobal>
#include <cstddef>

namespace store {

// The IDs of a record cursor, in cursor order: eight bytes an ID and nothing more. They live
// in one block of anonymous memory that the system grows in place (no copying while a million
// IDs are read) and takes back whole when the keyset goes, so a listing leaves nothing behind.
class Keyset {
public:
    Keyset() = default;
    ~Keyset();
    Keyset(Keyset&& other) noexcept;
    Keyset& operator=(Keyset&& other) noexcept;
    Keyset(const Keyset&) = delete;
    Keyset& operator=(const Keyset&) = delete;

    // Inline: a listing appends up to a million IDs in a row.
    void append(qint64 id) {
        if (size_ == capacity_)
            grow();
        ids_[size_++] = id;
    }
    void erase(size_t position);
    void clear();
    size_t size() const { return size_; }
    qint64 operator[](size_t position) const { return ids_[position]; }

private:
    void grow();

    qint64* ids_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

} // namespace store
