#pragma once

// Internal: a run of a dataset's query shares the blocks the dataset holds
// for rows read again unchanged, so a re-run of a large list holds one copy
// of those rows, not two.
//
// A row is matched by its whole-number key and its bytes. As the read passes
// the held rows (a table is read in key order) it tells early when the new
// rows are far fewer than the held ones: the shared blocks would then leave
// most of the held memory to be compacted, so they are copied as before and
// the run shares nothing more. After a run that shared, the arena's chunks
// left mostly unused are compacted (Dataset::Impl::compactRows).

#include "runtime/db/DatasetImpl.h"

#include <utility>
#include <vector>

namespace rt::dsdetail {

class RowSharing {
public:
    // held: the dataset's arena; heldByKey: its blocks by key. Nothing is
    // shared unless enabled. keepAll: the held rows stay (the whole list
    // kept while a filter narrows it), so sharing never stops for few rows.
    RowSharing(const rows::Arena& held, const std::vector<const quint32*>& heldByKey, bool enabled,
               int columnCount, int keyColumn, bool keepAll = false);

    // The held block of the row with this key, when there is one to share;
    // else null.
    const quint32* held(qint64 key) const
    {
        return on_ && key >= 0 && quint64(key) < heldByKey_.size() ? heldByKey_[size_t(key)] : nullptr;
    }

    // Notes in f the block kept for a row: the held one (shared: the row was
    // read again unchanged) or a new one in f.arena. May stop sharing, and
    // then returns the block's copy in f.arena.
    const quint32* take(Fetched& f, const quint32* block, bool shared, qint64 key);
    // Copies the blocks shared so far into f.arena and shares nothing more.
    void stop(Fetched& f);

private:
    quint32 chunkOf(const quint32* p) const;

    const std::vector<const quint32*>& heldByKey_;
    bool on_;
    bool keepAll_;
    int n_;
    int keyColumn_;
    std::vector<std::pair<const quint32*, quint32>> byAddress_; // held chunks by address
    std::vector<quint32> heldBelow_;                            // held rows with a key below each key
    size_t decideAfter_ = 0;                                    // held rows passed before judging
};

// Records the blocks of a run by their whole-number key, while the keys
// suit a direct table.
void noteKey(std::vector<const quint32*>& byKey, bool& usable, size_t rowsBefore, const quint32* block,
             qint64 key);
inline void noteKey(Fetched& f, const quint32* block, qint64 key)
{
    noteKey(f.byKey, f.byKeyUsable, f.rows.size(), block, key);
}

// Copies a row's block into an arena and returns the copy; a table of blocks
// by key that holds the row's key names the copy from then on.
const quint32* moveBlock(rows::Arena& to, const quint32* block, int columnCount, int keyColumn,
                         std::vector<const quint32*>& byKey);

} // namespace rt::dsdetail
