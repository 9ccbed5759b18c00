// The collation ranks of texts, kept between runs of a dataset's query.

#include "runtime/db/TextRanks.h"

#include "runtime/core/Error.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHashFunctions>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace rt::dsdetail {

namespace {

// Hints are kept for key values up to this many times the number of rows of
// the largest run (ids of a table are about as many as its rows).
constexpr size_t kHintSpread = 4;
constexpr size_t kHintFloor = 1 << 16;

const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator x(QLocale(QLocale::Russian, QLocale::Russia));
        x.setCaseSensitivity(Qt::CaseInsensitive);
        return x;
    }();
    return c;
}

quint32 hashOf(const char* p, qsizetype len)
{
    return quint32(qHashBits(p, size_t(len), 0));
}

} // namespace

const char* TextRanks::store(const char* p, qsizetype len)
{
    return texts_.keep(p, size_t(len));
}

quint32 TextRanks::find(const char* p, qsizetype len, quint32 hash) const
{
    if (table_.empty())
        return quint32(-1);
    const size_t mask = table_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const quint32 slot = table_[i];
        if (slot == 0)
            return quint32(-1);
        const Entry& e = entries_[slot - 1];
        if (e.hash == hash && e.len == quint32(len) && std::memcmp(e.p, p, size_t(len)) == 0)
            return slot - 1;
    }
}

void TextRanks::grow()
{
    const size_t size = std::max<size_t>(1024, table_.size() * 2);
    table_.assign(size, 0);
    const size_t mask = size - 1;
    for (quint32 id = 0; id < entries_.size(); ++id) {
        size_t i = entries_[id].hash & mask;
        while (table_[i] != 0)
            i = (i + 1) & mask;
        table_[i] = id + 1;
    }
}

quint32 TextRanks::add(const char* p, qsizetype len, quint32 hash)
{
    if (quint64(len) > 0xffffffffu || entries_.size() >= 0x7fffffffu)
        throw Error(QStringLiteral("Too much text to be ordered in memory"));
    if ((entries_.size() + 1) * 2 > table_.size())
        grow();
    const quint32 id = quint32(entries_.size());
    entries_.push_back({store(p, len), quint32(len), hash, 0});
    const size_t mask = table_.size() - 1;
    size_t i = hash & mask;
    while (table_[i] != 0)
        i = (i + 1) & mask;
    table_[i] = id + 1;
    pending_.push_back(id);
    return id;
}

quint32 TextRanks::entry(const char* p, qsizetype len, qint64 hintKey)
{
    ++lookups_;
    const bool hinted =
        hintKey >= 0 &&
        quint64(hintKey) < std::max(kHintFloor, kHintSpread * std::max(lookups_, mostLookups_));
    if (hinted && quint64(hintKey) < hints_.size()) {
        const quint32 h = hints_[size_t(hintKey)];
        if (h != 0) {
            const Entry& e = entries_[h - 1];
            if (e.len == quint32(len) && std::memcmp(e.p, p, size_t(len)) == 0)
                return h - 1;
        }
    }
    const quint32 hash = hashOf(p, len);
    quint32 id = find(p, len, hash);
    if (id == quint32(-1))
        id = add(p, len, hash);
    if (hinted) {
        if (quint64(hintKey) >= hints_.size())
            hints_.resize(std::max(size_t(hintKey) + 1, hints_.size() * 2), 0);
        hints_[size_t(hintKey)] = id + 1;
    }
    return id;
}

// Builds the collation key of every text and sorts them all.
void TextRanks::rankAll()
{
    const QCollator& c = collator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_)
        keys.push_back(c.sortKey(QString::fromUtf8(e.p, qsizetype(e.len))));
    sorted_.resize(entries_.size());
    std::iota(sorted_.begin(), sorted_.end(), 0u);
    std::sort(sorted_.begin(), sorted_.end(),
              [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    sameAsPrevious_.assign(sorted_.size(), 0);
    for (size_t i = 1; i < sorted_.size(); ++i)
        sameAsPrevious_[i] = keys[sorted_[i - 1]].compare(keys[sorted_[i]]) == 0;
}

// Places the few new texts among the ranked ones: their own keys, then a
// search for each in the ranked order, comparing texts directly.
void TextRanks::insertPending()
{
    const QCollator& c = collator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(pending_.size());
    for (quint32 id : pending_)
        keys.push_back(c.sortKey(QString::fromUtf8(entries_[id].p, qsizetype(entries_[id].len))));
    std::vector<quint32> order(pending_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });

    auto textOf = [this](quint32 id) {
        return QString::fromUtf8(entries_[id].p, qsizetype(entries_[id].len));
    };
    std::vector<quint32> merged;
    std::vector<quint8> same;
    merged.reserve(sorted_.size() + pending_.size());
    same.reserve(merged.capacity());
    size_t next = 0;             // the first ranked entry not yet copied
    int lastPending = -1;        // index into order of the entry emitted last, when it was a new one
    bool lastEqualsNext = false; // that entry equals sorted_[next]
    for (size_t k = 0; k < order.size(); ++k) {
        const quint32 id = pending_[order[k]];
        const QString t = textOf(id);
        // The first ranked entry not below the new text.
        size_t lo = next, hi = sorted_.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (c.compare(textOf(sorted_[mid]), t) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (; next < lo; ++next) {
            merged.push_back(sorted_[next]);
            same.push_back(lastPending >= 0 ? quint8(lastEqualsNext) : sameAsPrevious_[next]);
            lastPending = -1;
        }
        const bool equalsPrevious =
            lastPending >= 0 && keys[order[size_t(lastPending)]].compare(keys[order[k]]) == 0;
        merged.push_back(id);
        same.push_back(equalsPrevious);
        lastPending = int(k);
        lastEqualsNext = next < sorted_.size() && c.compare(t, textOf(sorted_[next])) == 0;
    }
    for (; next < sorted_.size(); ++next) {
        merged.push_back(sorted_[next]);
        same.push_back(lastPending >= 0 ? quint8(lastEqualsNext) : sameAsPrevious_[next]);
        lastPending = -1;
    }
    sorted_.swap(merged);
    sameAsPrevious_.swap(same);
}

void TextRanks::renumber()
{
    quint32 r = 0;
    for (size_t i = 0; i < sorted_.size(); ++i) {
        if (i > 0 && !sameAsPrevious_[i])
            ++r;
        entries_[sorted_[i]].rank = r;
    }
}

void TextRanks::finish()
{
    mostLookups_ = std::max(mostLookups_, lookups_);
    lookups_ = 0;
    if (pending_.empty())
        return;
    const size_t m = pending_.size();
    const size_t k = sorted_.size();
    // A search costs about log2(k) comparisons for each new text; building
    // every key again costs one for each text.
    size_t depth = 1;
    while ((size_t(1) << depth) < k + 1)
        ++depth;
    if (k == 0 || m * depth > k + m)
        rankAll();
    else
        insertPending();
    pending_.clear();
    renumber();
}

void TextRanks::clear()
{
    texts_.clear();
    entries_.clear();
    table_.clear();
    sorted_.clear();
    sameAsPrevious_.clear();
    pending_.clear();
    hints_.clear();
    lookups_ = mostLookups_ = 0;
}

} // namespace rt::dsdetail
