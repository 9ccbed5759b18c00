#pragma once

// Internal: the collation ranks of the texts a dataset has been ordered by.
//
// A text's place in the Russian collation (case ignored) depends only on the
// text, so the ranks are kept between runs of the query: a re-run while the
// list is ordered by a text column looks each text up instead of building its
// collation key again, and sorts by whole numbers. Texts that are new to the
// table are ranked in one go when the run's lookups are done.
//
// Ranks ascend with the collation; texts the collation holds equal share a
// rank. Ranks are renumbered when new texts come in, so they are meaningful
// only until the next finish().

#include "runtime/core/TextBlocks.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace rt::dsdetail {

class TextRanks {
public:
    // The entry of a text (added, unranked, when new). hintKey, when not
    // negative, is a small whole number that tends to come with the same text
    // on every run (the row's key): it makes the lookup a direct one.
    quint32 entry(const char* p, qsizetype len, qint64 hintKey);
    // Ranks every entry added since the last call.
    void finish();
    quint32 rank(quint32 entry) const { return entries_[entry].rank; }

    // Forgets every text (the dataset was closed).
    void clear();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        const char* p; // in the text store
        quint32 len;
        quint32 hash;
        quint32 rank;
    };

    quint32 find(const char* p, qsizetype len, quint32 hash) const;
    quint32 add(const char* p, qsizetype len, quint32 hash);
    const char* store(const char* p, qsizetype len);
    void grow();
    void rankAll();
    void insertPending();
    void renumber();

    // Text bytes that never move while the ranks are kept.
    TextBlocks texts_;

    std::vector<Entry> entries_;
    std::vector<quint32> table_;         // open addressing: entry + 1, 0 for empty
    std::vector<quint32> sorted_;        // ranked entries in collation order
    std::vector<quint8> sameAsPrevious_; // parallel to sorted_
    std::vector<quint32> pending_;       // added since the last finish()
    std::vector<quint32> hints_;         // by hint key: entry + 1
    size_t lookups_ = 0;                 // since the last finish()
    size_t mostLookups_ = 0;             // in the largest run
};

} // namespace rt::dsdetail
