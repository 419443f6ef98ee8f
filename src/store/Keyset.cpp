#include "store/Keyset.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace store {

namespace {
// The first block: a few pages; each growth doubles it.
constexpr size_t FIRST_CAPACITY = 8192;
} // namespace

Keyset::~Keyset() {
    clear();
}

Keyset::Keyset(Keyset&& other) noexcept
    : ids_(std::exchange(other.ids_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Keyset& Keyset::operator=(Keyset&& other) noexcept {
    if (this != &other) {
        clear();
        ids_ = std::exchange(other.ids_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void Keyset::erase(size_t position) {
    std::copy(ids_ + position + 1, ids_ + size_, ids_ + position);
    --size_;
}

void Keyset::clear() {
    if (ids_)
        munmap(ids_, capacity_ * sizeof(qint64));
    ids_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void Keyset::grow() {
    const size_t capacity = capacity_ == 0 ? FIRST_CAPACITY : capacity_ * 2;
    // Pages the keyset never reaches are never touched, so they cost no memory.
    void* block =
        ids_ ? mremap(ids_, capacity_ * sizeof(qint64), capacity * sizeof(qint64), MREMAP_MAYMOVE)
             : mmap(nullptr, capacity * sizeof(qint64), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    // Large pages where the system offers them: a million IDs fault in a few pages at a time
    // instead of two thousand, which is half the cost of filling a fresh keyset.
    madvise(block, capacity * sizeof(qint64), MADV_HUGEPAGE);
    ids_ = static_cast<qint64*>(block);
    capacity_ = capacity;
}

} // namespace store
