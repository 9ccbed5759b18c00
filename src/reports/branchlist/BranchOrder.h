#pragma once

// The order of the list by branches: branch, sub-branch and number as the
// engine casts them to integers (an empty one before every number, as the file
// engine orders them), then the key, so that the order is the same on every
// engine and for every run. The rows are read in one plain scan and ordered
// here: an ORDER BY over the whole register makes the engine sort every row
// with its texts, which takes several times as long as reading them.

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

namespace reports {

struct BranchOrderKey {
    std::array<qlonglong, 3> numbers; // branch, sub-branch, number
    qlonglong id;
    quint32 row;   // the row's index in the order they were read
    quint8 absent; // bit i: numbers[i] was empty
};

// Takes the keys of the rows as they are read and gives the rows' indexes in
// the report's order. While every number is below 2^20 and not negative (as a
// register has them) a key is kept as one packed integer and the key, a third
// of its full size, and compared as two integers.
class BranchOrder {
public:
    void reserve(size_t rows);
    void add(const BranchOrderKey& key);
    // The indexes of the rows added, in the report's order; empties this.
    std::vector<quint32> take();

private:
    struct Packed {
        std::uint64_t numbers;
        qlonglong id;
        quint32 row;
    };
    static bool pack(const BranchOrderKey& k, Packed& out);
    static BranchOrderKey unpack(const Packed& p);

    std::vector<Packed> packed_;
    std::vector<BranchOrderKey> full_; // once a key cannot be packed: every key
    bool packing_ = true;
};

} // namespace reports
