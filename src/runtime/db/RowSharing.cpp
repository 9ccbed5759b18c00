// Sharing the held blocks of rows a re-run reads again unchanged, and
// compacting the arena after such a run.

#include "runtime/db/RowSharing.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace dsdetail {

RowSharing::RowSharing(const rows::Arena& held, const std::vector<const quint32*>& heldByKey, bool enabled,
                       int columnCount, int keyColumn, bool keepAll)
    : heldByKey_(heldByKey), on_(enabled), keepAll_(keepAll), n_(columnCount), keyColumn_(keyColumn)
{
    if (!on_)
        return;
    const auto& chunks = held.chunks();
    for (size_t c = 0; c < chunks.size(); ++c)
        byAddress_.push_back({chunks[c].begin, quint32(c)});
    std::sort(byAddress_.begin(), byAddress_.end());
    heldBelow_.resize(heldByKey.size() + 1, 0);
    for (size_t k = 0; k < heldByKey.size(); ++k)
        heldBelow_[k + 1] = heldBelow_[k] + (heldByKey[k] ? 1 : 0);
    decideAfter_ = std::max<size_t>(256, heldBelow_.back() / 8);
}

quint32 RowSharing::chunkOf(const quint32* p) const
{
    const auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), p,
                                     [](const quint32* x, const auto& ch) { return x < ch.first; });
    return (it - 1)->second;
}

const quint32* RowSharing::take(Fetched& f, const quint32* block, bool shared, qint64 key)
{
    if (!on_)
        return block;
    if (f.liveWords.empty())
        f.liveWords.assign(byAddress_.size(), 0);
    quint32 chunk = kNewBlock;
    if (shared) {
        ++f.reused;
        chunk = chunkOf(block);
        f.liveWords[chunk] += rows::blockWords(block, n_);
    }
    f.heldChunk.push_back(chunk);
    const size_t passed = heldBelow_[size_t(std::clamp<qint64>(key + 1, 0, qint64(heldByKey_.size())))];
    if (!keepAll_ && passed >= decideAfter_ && f.reused * 2 < passed) {
        // The row goes in as it is; stop() copies it with the others.
        f.rows.push_back({block, -1});
        stop(f);
        block = f.rows.back().data;
        f.rows.pop_back();
    }
    return block;
}

// Copies the shared blocks taken so far into the run's own arena.
void RowSharing::stop(Fetched& f)
{
    if (!on_)
        return;
    for (size_t r = 0; r < f.rows.size(); ++r) {
        if (f.heldChunk[r] == kNewBlock)
            continue;
        // (A run whose keys do not suit a direct table has an empty one.)
        f.rows[r].data = moveBlock(f.arena, f.rows[r].data, n_, keyColumn_, f.byKey);
    }
    f.heldChunk = {};
    f.liveWords = {};
    f.reused = 0;
    on_ = false;
}

void noteKey(std::vector<const quint32*>& byKey, bool& usable, size_t rowsBefore, const quint32* block,
             qint64 key)
{
    if (!usable)
        return;
    if (key < 0 || quint64(key) >= 4 * rowsBefore + 65536) {
        usable = false;
        byKey = {};
        return;
    }
    if (quint64(key) >= byKey.size())
        byKey.resize(std::max(size_t(key) + 1, byKey.size() * 2), nullptr);
    byKey[size_t(key)] = block;
}

const quint32* moveBlock(rows::Arena& to, const quint32* block, int columnCount, int keyColumn,
                         std::vector<const quint32*>& byKey)
{
    const size_t words = rows::blockWords(block, columnCount);
    quint32* copy = to.allocate(words);
    std::memcpy(copy, block, words * sizeof(quint32));
    if (keyColumn >= 0) {
        const rows::Cell key = rows::cell(copy, columnCount, keyColumn);
        if (key.type == rows::Int && key.i >= 0 && quint64(key.i) < byKey.size())
            byKey[size_t(key.i)] = copy;
    }
    return copy;
}

} // namespace dsdetail

using namespace dsdetail;

// After a run that shared blocks with the one before: the chunks of the
// arena that now hold less than half their size in rows still shown have
// those rows moved to new chunks and are freed, one at a time, so the rows of
// no run stay held beside the ones shown. Works from what the run noted of
// each row, without reading the rows that stay.
void Dataset::Impl::compactRows(const std::vector<quint32>& heldChunk, const std::vector<size_t>& liveWords)
{
    const std::vector<rows::Arena::Chunk>& chunks = arena.chunks();
    const size_t oldCount = liveWords.size();
    std::vector<quint32> start(oldCount + 1, 0); // rows of each sparse chunk, grouped
    auto sparse = [&](size_t c) { return liveWords[c] * 2 < chunks[c].words; };
    bool any = false;
    for (size_t c = 0; c < oldCount; ++c)
        any = any || sparse(c);
    if (!any)
        return;
    // heldChunk is in the order the rows were read, which is their seq.
    for (const Slot& row : rows) {
        const quint32 c = heldChunk[size_t(row.seq)];
        if (c != kNewBlock && sparse(c))
            ++start[c + 1];
    }
    for (size_t c = 1; c <= oldCount; ++c)
        start[c] += start[c - 1];
    std::vector<quint32> grouped(start[oldCount]);
    {
        std::vector<quint32> next(start.begin(), start.end() - 1);
        for (size_t r = 0; r < rows.size(); ++r) {
            const quint32 c = heldChunk[size_t(rows[r].seq)];
            if (c != kNewBlock && sparse(c))
                grouped[next[c]++] = quint32(r);
        }
    }
    // Blocks held by key that lie in a chunk about to be freed are forgotten
    // first; moving a row shown names its new block. (Done before anything
    // moves: a freed chunk may take moved rows again.)
    std::vector<std::pair<const quint32*, const quint32*>> freed;
    for (size_t c = 0; c < oldCount; ++c) {
        if (sparse(c))
            freed.push_back({chunks[c].begin, chunks[c].begin + chunks[c].words});
    }
    std::sort(freed.begin(), freed.end());
    for (const quint32*& p : byKey) {
        if (!p)
            continue;
        auto it = std::upper_bound(freed.begin(), freed.end(), p,
                                   [](const quint32* x, const auto& range) { return x < range.first; });
        if (it != freed.begin() && p < (it - 1)->second)
            p = nullptr;
    }
    const int n = columns();
    const int keyColumn = q->columnIndex(q->keyColumn_);
    rows::Arena moved;
    moved.setPool(&pool);
    for (size_t c = 0; c < oldCount; ++c) {
        if (!sparse(c))
            continue;
        for (quint32 i = start[c]; i < start[c + 1]; ++i) {
            Slot& row = rows[grouped[i]];
            row.data = moveBlock(moved, row.data, n, keyColumn, byKey);
        }
        arena.freeChunk(c);
    }
    arena.dropFreed();
    arena.adopt(moved);
}

} // namespace rt
