#include "reports/branchlist/BranchOrder.h"

#include <algorithm>

namespace reports {

namespace {

bool comesBefore(const BranchOrderKey& a, const BranchOrderKey& b)
{
    for (size_t i = 0; i < a.numbers.size(); ++i) {
        const bool emptyA = a.absent & (1u << i), emptyB = b.absent & (1u << i);
        if (emptyA != emptyB)
            return emptyA;
        if (!emptyA && a.numbers[i] != b.numbers[i])
            return a.numbers[i] < b.numbers[i];
    }
    return a.id < b.id;
}

// Each number gives 21 bits of the packed one: a set top bit and the number,
// or all zero for an empty one (which so comes first).
constexpr int kPartBits = 21;
constexpr qlonglong kPackedLimit = qlonglong(1) << (kPartBits - 1);
constexpr std::uint64_t kPartMask = (std::uint64_t(1) << kPartBits) - 1;

} // namespace

bool BranchOrder::pack(const BranchOrderKey& k, Packed& out)
{
    std::uint64_t numbers = 0;
    for (size_t i = 0; i < k.numbers.size(); ++i) {
        std::uint64_t part = 0;
        if (!(k.absent & (1u << i))) {
            if (k.numbers[i] < 0 || k.numbers[i] >= kPackedLimit)
                return false;
            part = std::uint64_t(kPackedLimit) | std::uint64_t(k.numbers[i]);
        }
        numbers = (numbers << kPartBits) | part;
    }
    out = {numbers, k.id, k.row};
    return true;
}

BranchOrderKey BranchOrder::unpack(const Packed& p)
{
    BranchOrderKey k{{}, p.id, p.row, 0};
    for (size_t i = 0; i < k.numbers.size(); ++i) {
        const std::uint64_t part = (p.numbers >> (kPartBits * (k.numbers.size() - 1 - i))) & kPartMask;
        if (part == 0)
            k.absent |= quint8(1u << i);
        else
            k.numbers[i] = qlonglong(part & ~std::uint64_t(kPackedLimit));
    }
    return k;
}

void BranchOrder::reserve(size_t rows)
{
    packed_.reserve(rows);
}

void BranchOrder::add(const BranchOrderKey& key)
{
    if (packing_) {
        Packed p;
        if (pack(key, p)) {
            packed_.push_back(p);
            return;
        }
        // The keys so far are unpacked: every key is compared in full now.
        packing_ = false;
        full_.reserve(packed_.capacity());
        for (const Packed& q : packed_)
            full_.push_back(unpack(q));
        packed_ = {};
    }
    full_.push_back(key);
}

std::vector<quint32> BranchOrder::take()
{
    std::vector<quint32> order;
    if (packing_) {
        std::sort(packed_.begin(), packed_.end(), [](const Packed& a, const Packed& b) {
            return a.numbers != b.numbers ? a.numbers < b.numbers : a.id < b.id;
        });
        order.reserve(packed_.size());
        for (const Packed& p : packed_)
            order.push_back(p.row);
    } else {
        std::sort(full_.begin(), full_.end(), comesBefore);
        order.reserve(full_.size());
        for (const BranchOrderKey& k : full_)
            order.push_back(k.row);
    }
    packed_ = {};
    full_ = {};
    packing_ = true;
    return order;
}

} // namespace reports
