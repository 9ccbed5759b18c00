#pragma once

// Bytes of many texts kept in large blocks: a text kept never moves, none is
// freed alone, and the blocks go together. Holding a million short texts
// costs their bytes and a few pointers, where one buffer grown to hold them
// would be copied as it grows and hold up to twice their size.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace rt {

class TextBlocks {
public:
    // A text longer than a block gets a block of its own.
    static constexpr size_t kBlock = size_t(1) << 20;

    // A copy of the n bytes at p, valid until clear() or the end of the blocks.
    const char* keep(const char* p, size_t n)
    {
        if (n > left_) {
            const size_t size = std::max(n, kBlock);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            free_ = blocks_.back().get();
            left_ = size;
        }
        char* at = free_;
        if (n > 0)
            std::memcpy(at, p, n);
        free_ += n;
        left_ -= n;
        return at;
    }

    void clear()
    {
        blocks_.clear();
        free_ = nullptr;
        left_ = 0;
    }

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t left_ = 0;
};

} // namespace rt
