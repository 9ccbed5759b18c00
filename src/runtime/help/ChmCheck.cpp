// The structure check of a help file, done on its bytes before CHMLib sees it.

#include "runtime/help/ChmArchive.h"

#include <QHash>
#include <QSet>

#include <cstring>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace rt::help {

namespace {

constexpr qint64 ItsfV2Len = 0x58, ItsfV3Len = 0x60, ItspLen = 0x54;
constexpr qint64 PmglLen = 20, PmgiLen = 8;
constexpr quint64 MaxPathLen = 512;
constexpr quint32 MinBlockLen = 0x100, MaxBlockLen = 0x10000;
constexpr quint64 MaxLzxBlockLen = 1024 * 1024;

struct Reader {
    const QByteArray& bytes;

    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= bytes.size() - n; }
    quint32 u32(qint64 at) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    qint32 i32(qint64 at) const { return qint32(u32(at)); }
    quint64 u64(qint64 at) const { return quint64(u32(at)) | quint64(u32(at + 4)) << 32; }
    bool sig(qint64 at, const char* s) const { return std::memcmp(bytes.constData() + at, s, 4) == 0; }
};

// A directory entry as CHMLib will see it.
struct Entry {
    QByteArray name;
    quint64 space = 0, start = 0, length = 0;
};

// Reads one variable-length number of a directory chunk, within [pos, end).
std::optional<quint64> encint(const QByteArray& b, qint64& pos, qint64 end)
{
    quint64 value = 0;
    for (int n = 0; n < 9; ++n) {
        if (pos >= end)
            return std::nullopt;
        const auto c = static_cast<unsigned char>(b.at(pos++));
        value = value << 7 | (c & 0x7f);
        if (!(c & 0x80))
            return value;
    }
    return std::nullopt;
}

class Checker {
public:
    explicit Checker(const QByteArray& bytes) : r_{bytes} {}

    QString run()
    {
        if (QString e = headers(); !e.isEmpty())
            return e;
        for (qint64 i = 0; i < numBlocks_; ++i)
            if (QString e = chunk(i); !e.isEmpty())
                return e;
        if (QString e = chains(); !e.isEmpty())
            return e;
        return compression();
    }

private:
    QString headers()
    {
        if (!r_.has(0, ItsfV3Len) || !r_.sig(0, "ITSF"))
            return u"no help file header"_s;
        const quint32 version = r_.u32(4), headerLen = r_.u32(8);
        if (!(version == 2 && headerLen >= ItsfV2Len) && !(version == 3 && headerLen >= ItsfV3Len))
            return u"unknown help file version"_s;
        const quint64 dirOffset = r_.u64(0x48), dirLen = r_.u64(0x50);
        const quint64 size = quint64(r_.bytes.size());
        if (dirOffset > size || dirLen > size - dirOffset || dirLen < quint64(ItspLen))
            return u"directory outside the file"_s;
        dataOffset_ = version == 3 ? r_.u64(0x58) : dirOffset + dirLen;
        if (dataOffset_ > size)
            return u"content outside the file"_s;

        const qint64 itsp = qint64(dirOffset);
        if (!r_.sig(itsp, "ITSP") || r_.u32(itsp + 4) != 1 || r_.u32(itsp + 8) != ItspLen)
            return u"bad directory header"_s;
        blockLen_ = r_.u32(itsp + 0x10);
        indexRoot_ = r_.i32(itsp + 0x1c);
        indexHead_ = r_.i32(itsp + 0x20);
        const quint32 blocks = r_.u32(itsp + 0x2c); // the directory chunk count
        if (blockLen_ < MinBlockLen || blockLen_ > MaxBlockLen)
            return u"bad directory chunk size"_s;
        chunks_ = itsp + ItspLen;
        const quint64 room = dirLen - quint64(ItspLen);
        if (blocks == 0 || quint64(blocks) > room / blockLen_ || blocks > 1000000)
            return u"directory chunks outside the directory"_s;
        numBlocks_ = blocks;
        if (indexHead_ < 0 || indexHead_ >= numBlocks_ || indexRoot_ < -1 || indexRoot_ >= numBlocks_)
            return u"bad directory index"_s;
        return {};
    }

    qint64 chunkAt(qint64 i) const { return chunks_ + i * qint64(blockLen_); }

    QString chunk(qint64 i)
    {
        const qint64 at = chunkAt(i);
        const bool listing = r_.sig(at, "PMGL"), index = r_.sig(at, "PMGI");
        if (!listing && !index) {
            kinds_.append(0);
            return {}; // an unused chunk; CHMLib refuses it if it is ever reached
        }
        kinds_.append(listing ? 1 : 2);
        const qint64 headerLen = listing ? PmglLen : PmgiLen;
        const quint32 freeSpace = r_.u32(at + 4);
        if (freeSpace > blockLen_ - headerLen)
            return u"bad directory chunk"_s;
        if (listing)
            next_.insert(i, r_.i32(at + 16));
        const qint64 end = at + blockLen_ - freeSpace;
        qint64 pos = at + headerLen;
        while (pos < end) {
            const auto nameLen = encint(r_.bytes, pos, end);
            if (!nameLen || *nameLen > MaxPathLen || qint64(*nameLen) > end - pos)
                return u"bad directory entry"_s;
            Entry e;
            e.name = r_.bytes.mid(pos, qint64(*nameLen));
            pos += qint64(*nameLen);
            if (listing) {
                const auto space = encint(r_.bytes, pos, end);
                const auto start = space ? encint(r_.bytes, pos, end) : std::nullopt;
                const auto length = start ? encint(r_.bytes, pos, end) : std::nullopt;
                if (!length)
                    return u"bad directory entry"_s;
                e.space = *space;
                e.start = *start;
                e.length = *length;
                if (++entryCount_ > ChmArchive::MaxObjects * 4)
                    return u"too many directory entries"_s;
                entries_.insert(e.name, e);
            } else {
                const auto child = encint(r_.bytes, pos, end);
                if (!child || *child >= quint64(numBlocks_))
                    return u"bad directory index entry"_s;
                children_[i].append(qint64(*child));
            }
        }
        return {};
    }

    // The listing chain must end, and the index tree must lead only down to
    // listing chunks without coming back to itself.
    QString chains()
    {
        QSet<qint64> seen;
        for (qint64 c = indexHead_; c != -1;) {
            if (c < 0 || c >= numBlocks_ || kinds_.at(c) != 1 || seen.contains(c))
                return u"directory listing loops or leaves the directory"_s;
            seen.insert(c);
            c = next_.value(c, -1);
        }
        const qint64 root = indexRoot_ == -1 ? indexHead_ : indexRoot_;
        QHash<qint64, int> state; // 1: on the path, 2: done
        QString error;
        const std::function<bool(qint64, int)> walk = [&](qint64 c, int depth) {
            if (depth > 64 || c < 0 || c >= numBlocks_ || kinds_.at(c) == 0)
                return false;
            if (kinds_.at(c) == 1 || state.value(c) == 2)
                return true;
            if (state.value(c) == 1)
                return false;
            state[c] = 1;
            for (qint64 child : children_.value(c))
                if (!walk(child, depth + 1))
                    return false;
            state[c] = 2;
            return true;
        };
        if (!walk(root, 0))
            return u"directory index loops or leaves the directory"_s;
        return {};
    }

    // The compressed section's tables, when the file has one.
    QString compression()
    {
        const Entry* reset = find("::DataSpace/Storage/MSCompressed/Transform/"
                                  "{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable");
        const Entry* content = find("::DataSpace/Storage/MSCompressed/Content");
        const Entry* control = find("::DataSpace/Storage/MSCompressed/ControlData");
        for (const Entry* e : {reset, content, control})
            if (e && e->space == 0 && !inData(*e))
                return u"internal table outside the file"_s;
        if (!reset || !content || !control || reset->space || content->space || control->space) {
            compressedLen_ = 0;
            return usesCompressed() ? u"compressed content without its tables"_s : QString();
        }
        const qint64 c = qint64(dataOffset_ + control->start);
        if (control->length < 24 || control->length > 0x1000 || !r_.sig(c + 4, "LZXC"))
            return u"bad compression data"_s;
        const quint32 version = r_.u32(c + 8);
        quint64 resetInterval = r_.u32(c + 12), windowSize = r_.u32(c + 16);
        const quint64 windowsPerReset = r_.u32(c + 20);
        if (version == 2) {
            resetInterval *= 0x8000;
            windowSize *= 0x8000;
        }
        if (windowSize < 0x8000 || windowSize > 0x200000 || (windowSize & (windowSize - 1)) != 0 ||
            resetInterval == 0 || resetInterval % (windowSize / 2) != 0 || windowsPerReset == 0 ||
            resetInterval / (windowSize / 2) * windowsPerReset == 0)
            return u"bad compression window"_s;

        const qint64 t = qint64(dataOffset_ + reset->start);
        if (reset->length < 0x28 || r_.u32(t) != 2)
            return u"bad reset table"_s;
        const quint64 blockCount = r_.u32(t + 4), tableOffset = r_.u32(t + 12);
        const quint64 uncompressed = r_.u64(t + 16), compressed = r_.u64(t + 24), blockLen = r_.u64(t + 32);
        if (blockLen == 0 || blockLen > MaxLzxBlockLen || compressed > content->length ||
            uncompressed > quint64(ChmArchive::MaxFileSize) * 64 || tableOffset > reset->length ||
            blockCount > (reset->length - tableOffset) / 8 ||
            blockCount < (uncompressed + blockLen - 1) / blockLen ||
            blockCount > (uncompressed + blockLen - 1) / blockLen + 1)
            return u"bad reset table"_s;
        compressedLen_ = uncompressed;
        for (const Entry& e : entries_)
            if (e.space == 1 && (e.start > compressedLen_ || e.length > compressedLen_ - e.start))
                return u"object outside the compressed content"_s;
        return {};
    }

    const Entry* find(const QByteArray& name) const
    {
        auto it = entries_.constFind(name);
        return it == entries_.cend() ? nullptr : &*it;
    }
    bool inData(const Entry& e) const
    {
        const quint64 room = quint64(r_.bytes.size()) - dataOffset_;
        return e.start <= room && e.length <= room - e.start;
    }
    bool usesCompressed() const
    {
        for (const Entry& e : entries_)
            if (e.space == 1 && e.length > 0)
                return true;
        return false;
    }

    Reader r_;
    quint64 dataOffset_ = 0;
    quint32 blockLen_ = 0;
    qint64 chunks_ = 0, numBlocks_ = 0, indexRoot_ = -1, indexHead_ = -1;
    QList<int> kinds_;
    QHash<qint64, qint32> next_;
    QHash<qint64, QList<qint64>> children_;
    QHash<QByteArray, Entry> entries_;
    qint64 entryCount_ = 0;
    quint64 compressedLen_ = 0;
};

} // namespace

QString checkChmStructure(const QByteArray& bytes)
{
    return Checker(bytes).run();
}

} // namespace rt::help
