#pragma once

// Compact in-memory rows of a dataset. A row is one block of 32-bit words: a
// header of columnCount + 1 words, then the payload bytes. Header word c holds
// the storage class of column c in its top 3 bits and the offset of the
// column's bytes in the payload in the low 29 bits; word columnCount holds the
// payload length, so the length of column c is the next offset minus its own.
// Integers take 0, 1, 2, 4 or 8 little-endian bytes (sign-extended on read),
// reals 8 bytes, text its UTF-8 bytes, blobs their bytes. Rows are never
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

namespace rt::rows {

enum CellType : quint8 { Null = 0, Int = 1, Real = 2, Text = 3, Blob = 4 };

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

// Word-aligned blocks taken from large chunks; everything is freed at once.
class Arena {
public:
    quint32* allocate(size_t words)
    {
        if (words > left_) {
            const size_t size = std::max(words, kChunkWords);
            chunks_.emplace_back(new quint32[size]);
            next_ = chunks_.back().get();
            left_ = size;
            reserved_ += size * sizeof(quint32);
        }
        quint32* p = next_;
        next_ += words;
        left_ -= words;
        return p;
    }
    void clear()
    {
        chunks_.clear();
        next_ = nullptr;
        left_ = 0;
        reserved_ = 0;
    }
    size_t bytesReserved() const { return reserved_; }

private:
    static constexpr size_t kChunkWords = 256 * 1024; // 1 MiB
    std::vector<std::unique_ptr<quint32[]>> chunks_;
    quint32* next_ = nullptr;
    size_t left_ = 0;
    size_t reserved_ = 0;
};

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
            const int w = intWidth(x.i);
            const quint64 le = qToLittleEndian(quint64(x.i));
            std::memcpy(base + off, &le, size_t(w));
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
