#pragma once

// Compact in-memory rows of a dataset. A row is one block of 32-bit words: a
// header of columnCount + 1 words, then the payload bytes. Header word c holds
// the storage class of column c in its top 3 bits and the offset of the
// column's bytes in the payload in the low 29 bits; word columnCount holds the
// payload length, so the length of column c is the next offset minus its own.
// Integers take 0, 1, 2, 4 or 8 little-endian bytes (sign-extended on read),
// reals 8 bytes, text its UTF-8 bytes, blobs their bytes; a column not read
// with the row (Deferred) takes none. Rows are never
// changed in place: an edit builds a new block, so the old one can be put back.

#include "runtime/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TALVEN_ROWS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TALVEN_ROWS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TALVEN_ROWS_POISON(p, n) ((void)(p), (void)(n))
#define TALVEN_ROWS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace rt::rows {

// In the order of rt::StorageClass; Deferred: the value was not read with
// the row (it is read by the row's key when asked for).
enum CellType : quint8 { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4, Deferred = 5 };

constexpr quint32 kOffsetBits = 29;
constexpr quint32 kOffsetMask = (quint32(1) << kOffsetBits) - 1;

// One value, pointing at bytes it does not own.
struct Cell {
    quint8 type = Null;
    qint64 i = 0;
    double r = 0;
    const char* p = nullptr;
    qsizetype len = 0;
};

inline int intWidth(qint64 v)
{
    if (v == 0)
        return 0;
    if (v >= -128 && v <= 127)
        return 1;
    if (v >= -32768 && v <= 32767)
        return 2;
    if (v >= -2147483648LL && v <= 2147483647LL)
        return 4;
    return 8;
}

inline qsizetype payloadSize(const Cell& c)
{
    switch (c.type) {
    case Int:
        return intWidth(c.i);
    case Real:
        return 8;
    case Text:
    case Blob:
        return c.len;
    default:
        return 0;
    }
}

// The chunks the arenas of one dataset have freed, kept for their next
// runs: a list read again after it was narrowed fills memory it already has
// instead of pages the system must find and clear again. The dataset drops
// them when it closes. (Under AddressSanitizer a kept chunk is poisoned, so a
// block used after its chunk was freed is still reported.)
class ChunkPool {
public:
    static constexpr size_t kChunkWords = 256 * 1024; // 1 MiB

    ChunkPool() = default;
    ChunkPool(const ChunkPool&) = delete;
    ChunkPool& operator=(const ChunkPool&) = delete;
    ~ChunkPool() { clear(); }

    // A kept chunk of kChunkWords words, or null.
    quint32* take()
    {
        if (spare_.empty())
            return nullptr;
        quint32* p = spare_.back();
        spare_.pop_back();
        TALVEN_ROWS_UNPOISON(p, kChunkWords * sizeof(quint32));
        return p;
    }
    void give(quint32* chunk)
    {
        spare_.reserve(spare_.size() + 1);
        TALVEN_ROWS_POISON(chunk, kChunkWords * sizeof(quint32));
        spare_.push_back(chunk);
    }
    void clear()
    {
        for (quint32* p : spare_) {
            TALVEN_ROWS_UNPOISON(p, kChunkWords * sizeof(quint32));
            delete[] p;
        }
        spare_.clear();
    }
    size_t size() const { return spare_.size(); }

private:
    std::vector<quint32*> spare_;
};

// Word-aligned blocks taken from large chunks. Blocks are freed with their
// chunk: all at once, or a chunk at a time when its live rows were moved
// elsewhere (the dataset's compaction). An arena given a pool takes chunks
// from it first and gives its freed chunks to it.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    Arena(Arena&& other) noexcept { swap(other); }
    Arena& operator=(Arena&& other) noexcept
    {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }
    ~Arena() { clear(); }

    void swap(Arena& other) noexcept
    {
        chunks_.swap(other.chunks_);
        std::swap(next_, other.next_);
        std::swap(left_, other.left_);
    }

    // The pool outlives the arena; it is not exchanged by swap().
    void setPool(ChunkPool* pool) { pool_ = pool; }

    quint32* allocate(size_t words)
    {
        if (words > left_) {
            const size_t size = std::max(words, kChunkWords);
            chunks_.reserve(chunks_.size() + 1);
            quint32* p = pool_ && size == kChunkWords ? pool_->take() : nullptr;
            chunks_.push_back({p ? p : new quint32[size], size});
            next_ = chunks_.back().begin;
            left_ = size;
        }
        quint32* p = next_;
        next_ += words;
        left_ -= words;
        return p;
    }
    // Takes over other's chunks; blocks are then taken from other's last one.
    void adopt(Arena& other)
    {
        chunks_.insert(chunks_.end(), other.chunks_.begin(), other.chunks_.end());
        if (!other.chunks_.empty()) {
            next_ = other.next_;
            left_ = other.left_;
        }
        other.chunks_.clear();
        other.next_ = nullptr;
        other.left_ = 0;
    }
    void clear()
    {
        for (const Chunk& c : chunks_)
            release(c);
        chunks_.clear();
        next_ = nullptr;
        left_ = 0;
    }

    struct Chunk {
        quint32* begin;
        size_t words;
    };
    const std::vector<Chunk>& chunks() const { return chunks_; }
    // Frees chunk i (none of its blocks may be used again); the chunk that
    // blocks are being taken from is never freed.
    void freeChunk(size_t i)
    {
        Chunk& c = chunks_[i];
        if (!c.begin || (next_ >= c.begin && next_ <= c.begin + c.words))
            return;
        release(c);
        c = {nullptr, 0};
    }
    // Forgets the chunks freed.
    void dropFreed()
    {
        chunks_.erase(std::remove_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return !c.begin; }),
                      chunks_.end());
    }

private:
    static constexpr size_t kChunkWords = ChunkPool::kChunkWords;
    void release(const Chunk& c)
    {
        if (pool_ && c.words == kChunkWords)
            pool_->give(c.begin);
        else
            delete[] c.begin;
    }

    ChunkPool* pool_ = nullptr;
    std::vector<Chunk> chunks_;
    quint32* next_ = nullptr;
    size_t left_ = 0;
};

// The words of a row block of count columns.
inline size_t blockWords(const quint32* row, int count)
{
    return size_t(count) + 1 + ((row[count] & kOffsetMask) + 3) / 4;
}

// Builds a row block from cells whose payload sizes add up to payload.
inline const quint32* encode(Arena& arena, const Cell* cells, int count, qsizetype payload)
{
    if (payload < 0 || quint64(payload) > kOffsetMask)
        throw Error(QStringLiteral("Row too large to be held in memory"));
    const size_t headerWords = size_t(count) + 1;
    const size_t words = headerWords + (size_t(payload) + 3) / 4;
    quint32* block = arena.allocate(words);
    char* base = reinterpret_cast<char*>(block + headerWords);
    quint32 off = 0;
    for (int c = 0; c < count; ++c) {
        const Cell& x = cells[c];
        block[c] = (quint32(x.type) << kOffsetBits) | off;
        switch (x.type) {
        case Int: {
            // Stores of a fixed width, not a copy of a variable length.
            const int w = intWidth(x.i);
            switch (w) {
            case 1:
                base[off] = char(x.i);
                break;
            case 2:
                qToLittleEndian(qint16(x.i), base + off);
                break;
            case 4:
                qToLittleEndian(qint32(x.i), base + off);
                break;
            case 8:
                qToLittleEndian(qint64(x.i), base + off);
                break;
            default:
                break;
            }
            off += quint32(w);
            break;
        }
        case Real:
            std::memcpy(base + off, &x.r, 8);
            off += 8;
            break;
        case Text:
        case Blob:
            if (x.len > 0)
                std::memcpy(base + off, x.p, size_t(x.len));
            off += quint32(x.len);
            break;
        default:
            break;
        }
    }
    block[count] = off;
    return block;
}

// Whether a row block holds exactly the cells that encode() would write for
// them (payload: their payload sizes added up), without building the block.
inline bool sameRow(const quint32* row, const Cell* cells, int count, qsizetype payload)
{
    if (payload < 0 || quint64(payload) > kOffsetMask || row[count] != quint32(payload))
        return false;
    const char* base = reinterpret_cast<const char*>(row + count + 1);
    quint32 off = 0;
    for (int c = 0; c < count; ++c) {
        const Cell& x = cells[c];
        if (row[c] != ((quint32(x.type) << kOffsetBits) | off))
            return false;
        switch (x.type) {
        case Int: {
            // A width other than the held one shows in the next column's
            // offset or in the payload length; the bytes read here lie inside
            // the held block all the same (its payload is as long).
            const int w = intWidth(x.i);
            const char* held = base + off;
            bool same = true;
            switch (w) {
            case 1:
                same = qint8(*held) == x.i;
                break;
            case 2:
                same = qFromLittleEndian<qint16>(held) == x.i;
                break;
            case 4:
                same = qFromLittleEndian<qint32>(held) == x.i;
                break;
            case 8:
                same = qFromLittleEndian<qint64>(held) == x.i;
                break;
            default:
                break;
            }
            if (!same)
                return false;
            off += quint32(w);
            break;
        }
        case Real: // bit for bit: -0.0 is not 0.0
            if (std::memcmp(base + off, &x.r, 8) != 0)
                return false;
            off += 8;
            break;
        case Text:
        case Blob:
            if (x.len > 0 && std::memcmp(base + off, x.p, size_t(x.len)) != 0)
                return false;
            off += quint32(x.len);
            break;
        default:
            break;
        }
    }
    return true;
}

inline Cell cell(const quint32* row, int count, int column)
{
    Cell c;
    const quint32 h = row[column];
    const quint32 off = h & kOffsetMask;
    const quint32 len = (row[column + 1] & kOffsetMask) - off;
    const char* p = reinterpret_cast<const char*>(row + count + 1) + off;
    c.type = quint8(h >> kOffsetBits);
    switch (c.type) {
    case Int: {
        if (len == 0)
            break;
        quint64 u = 0;
        std::memcpy(&u, p, len);
        u = qFromLittleEndian(u);
        const int shift = 64 - int(len) * 8;
        c.i = shift > 0 ? qint64(u << shift) >> shift : qint64(u);
        break;
    }
    case Real:
        std::memcpy(&c.r, p, 8);
        break;
    case Text:
    case Blob:
        c.p = p;
        c.len = len;
        break;
    default:
        break;
    }
    return c;
}

// Whether a row block has a column not read with it.
inline bool hasDeferred(const quint32* row, int count)
{
    for (int c = 0; c < count; ++c) {
        if ((row[c] >> kOffsetBits) == Deferred)
            return true;
    }
    return false;
}

inline QVariant toVariant(const Cell& c)
{
    switch (c.type) {
    case Int:
        return QVariant(qlonglong(c.i));
    case Real:
        return QVariant(c.r);
    case Text:
        return QVariant(QString::fromUtf8(c.p, c.len));
    case Blob:
        return QVariant(QByteArray(c.p, c.len));
    default:
        return {};
    }
}

} // namespace rt::rows
