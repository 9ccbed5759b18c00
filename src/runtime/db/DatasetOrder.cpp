// The client-side order of a dataset's rows: comparing values and sorting the rows held.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"

#include <algorithm>
#include <cstring>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace {

// One value prepared for comparing in a client-side order.
struct SortCell {
    quint8 rank = 0; // NULL < numbers < text < blob
    bool isInt = false;
    qint64 i = 0; // integer value, or the text's collation rank
    double d = 0;
    const char* p = nullptr; // blob bytes
    qsizetype len = 0;
};

int compareCells(const SortCell& a, const SortCell& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    switch (a.rank) {
    case 1:
        if (a.isInt && b.isInt)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        {
            const double x = a.isInt ? double(a.i) : a.d;
            const double y = b.isInt ? double(b.i) : b.d;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case 2:
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    case 3: {
        const int r = std::memcmp(a.p, b.p, size_t(std::min(a.len, b.len)));
        if (r != 0)
            return r;
        return a.len < b.len ? -1 : (a.len > b.len ? 1 : 0);
    }
    default:
        return 0;
    }
}

// The row's key as a hint for the table of texts (-1 when it has none).
qint64 keyOf(const quint32* row, int columnCount, int keyColumn)
{
    if (keyColumn < 0)
        return -1;
    const rows::Cell key = rows::cell(row, columnCount, keyColumn);
    return key.type == rows::Int ? key.i : -1;
}

} // namespace

bool dsdetail::sameOrder(const QList<OrderColumn>& a, const QList<OrderColumn>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].descending != b[i].descending || a[i].column.compare(b[i].column, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// The order by one column that holds only texts and NULLs (the list ordered
// by name): each row's key is its text's rank, so a counting sort places the
// rows, keeping the query's order among equals. False, with nothing changed,
// when the column holds other values.
bool Dataset::Impl::sortByTextRanks(std::vector<Slot>& rows, int columnCount, int column, bool descending,
                                    int keyColumn, std::vector<quint32>* textEntries)
{
    const size_t n = rows.size();
    std::vector<quint32> key; // the text's entry (kNoText for NULL), then its rank + 1 (0 for NULL)
    if (textEntries) {
        key.swap(*textEntries);
    } else {
        key.resize(n);
        for (size_t r = 0; r < n; ++r) {
            const Cell c = rows::cell(rows[r].data, columnCount, column);
            if (c.type == rows::Null)
                key[r] = kNoText;
            else if (c.type == rows::Text)
                key[r] = ranks.entry(c.p, c.len, keyOf(rows[r].data, columnCount, keyColumn));
            else
                return false; // the entries added stay: their ranks come with the next finish()
        }
    }
    ranks.finish();
    quint32 top = 0;
    for (quint32& k : key) {
        k = k == kNoText ? 0 : ranks.rank(k) + 1;
        top = std::max(top, k);
    }
    if (descending) {
        for (quint32& k : key)
            k = top - k;
    }
    // Equal keys keep their order, which is the query's when the rows came
    // in it; otherwise put them in it first.
    auto bySeq = [](const Slot& a, const Slot& b) { return a.seq < b.seq; };
    if (!std::is_sorted(rows.begin(), rows.end(), bySeq)) {
        std::vector<quint32> perm(n);
        std::iota(perm.begin(), perm.end(), 0u);
        std::sort(perm.begin(), perm.end(), [&](quint32 a, quint32 b) { return rows[a].seq < rows[b].seq; });
        std::vector<Slot> bySeqRows(n);
        std::vector<quint32> bySeqKeys(n);
        for (size_t i = 0; i < n; ++i) {
            bySeqRows[i] = rows[perm[i]];
            bySeqKeys[i] = key[perm[i]];
        }
        rows.swap(bySeqRows);
        key.swap(bySeqKeys);
    }
    std::vector<quint32> start(size_t(top) + 2, 0);
    for (quint32 k : key)
        ++start[size_t(k) + 1];
    for (size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<Slot> sorted(n);
    for (size_t r = 0; r < n; ++r)
        sorted[start[key[r]]++] = rows[r];
    rows.swap(sorted);
    return true;
}

// The column numbers of an order in the given columns (Error if absent).
std::vector<int> Dataset::Impl::resolveOrder(const QList<OrderColumn>& order, const QStringList& names)
{
    std::vector<int> out;
    for (const OrderColumn& o : order) {
        qsizetype i = names.indexOf(o.column);
        if (i < 0) {
            for (qsizetype k = 0; k < names.size(); ++k) {
                if (names[k].compare(o.column, Qt::CaseInsensitive) == 0) {
                    i = k;
                    break;
                }
            }
        }
        if (i < 0)
            throw Error(u"Field '%1' not found"_s.arg(o.column));
        out.push_back(int(i));
    }
    return out;
}

// Sorts rows by the order (ties and an empty order: the query's order).
// Texts compare by their collation ranks, looked up in the dataset's table of
// texts ordered by before (a re-run builds no collation key for them).
void Dataset::Impl::sortRows(std::vector<Slot>& rows, int columnCount, const QList<OrderColumn>& order,
                             const std::vector<int>& columns, int keyColumn,
                             std::vector<quint32>* textEntries)
{
    const size_t n = rows.size();
    auto bySeq = [](const Slot& a, const Slot& b) { return a.seq < b.seq; };
    if (order.isEmpty()) {
        if (!std::is_sorted(rows.begin(), rows.end(), bySeq))
            std::sort(rows.begin(), rows.end(), bySeq);
        return;
    }
    if (columns.size() == 1 &&
        sortByTextRanks(rows, columnCount, columns[0], order[0].descending, keyColumn, textEntries))
        return;
    std::vector<std::vector<SortCell>> cells(columns.size());
    bool hinted = false; // one text column gives the row's key as its hint
    for (size_t k = 0; k < columns.size(); ++k) {
        std::vector<SortCell>& col = cells[k];
        col.resize(n);
        const bool hintHere = !hinted && keyColumn >= 0;
        bool anyText = false;
        for (size_t r = 0; r < n; ++r) {
            const Cell c = rows::cell(rows[r].data, columnCount, columns[k]);
            SortCell& s = col[r];
            switch (c.type) {
            case rows::Int:
                s.rank = 1;
                s.isInt = true;
                s.i = c.i;
                break;
            case rows::Real:
                s.rank = 1;
                s.d = c.r;
                break;
            case rows::Text:
                s.rank = 2;
                s.i = ranks.entry(c.p, c.len, hintHere ? keyOf(rows[r].data, columnCount, keyColumn) : -1);
                anyText = true;
                break;
            case rows::Blob:
                s.rank = 3;
                s.p = c.p;
                s.len = c.len;
                break;
            default:
                break;
            }
        }
        hinted = hinted || (hintHere && anyText);
    }
    ranks.finish();
    for (std::vector<SortCell>& col : cells) {
        for (SortCell& s : col) {
            if (s.rank == 2)
                s.i = ranks.rank(quint32(s.i));
        }
    }
    std::vector<quint32> perm(n);
    std::iota(perm.begin(), perm.end(), 0u);
    std::sort(perm.begin(), perm.end(), [&](quint32 a, quint32 b) {
        for (size_t k = 0; k < columns.size(); ++k) {
            int r = compareCells(cells[k][a], cells[k][b]);
            if (order[qsizetype(k)].descending)
                r = -r;
            if (r != 0)
                return r < 0;
        }
        return rows[a].seq < rows[b].seq;
    });
    std::vector<Slot> sorted;
    sorted.reserve(n);
    for (quint32 i : perm)
        sorted.push_back(rows[i]);
    rows.swap(sorted);
}

void Dataset::setOrder(const QList<OrderColumn>& order)
{
    if (sameOrder(order, order_))
        return;
    for (const OrderColumn& o : order) {
        if (o.column.trimmed().isEmpty())
            throw Error(u"Empty field name in the order"_s);
    }
    if (!isOpen()) {
        order_ = order;
        return;
    }
    const std::vector<int> columns = Impl::resolveOrder(order, d->names);
    d->settle();
    d->finishFetch(); // every row is ordered
    if (Impl::anyDeferred(d->rows, columns))
        d->completeRows(d->rows, d->arena);
    d->prepareDetails();
    const quint32* currentData = current_ >= 0 ? d->rows[size_t(current_)].data : nullptr;
    std::vector<Slot> sorted = d->rows;
    d->sortRows(sorted, d->columns(), order, columns, columnIndex(keyColumn_));
    Q_EMIT aboutToReset();
    order_ = order;
    d->orderColumns = columns;
    d->rows.swap(sorted);
    if (currentData) {
        for (int r = 0; r < d->count(); ++r) {
            if (d->rows[size_t(r)].data == currentData) {
                current_ = r;
                break;
            }
        }
    }
    std::exception_ptr detailError;
    d->updateDetails(detailError, true);
    Q_EMIT reset();
    Q_EMIT afterScroll();
    raise(detailError);
}

void Dataset::setOrder(const QString& orderText)
{
    QList<OrderColumn> order;
    const QString text = orderText.trimmed();
    if (!text.isEmpty()) {
        for (const QString& part : text.split(u',')) {
            const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
            if (words.isEmpty() || words.size() > 2)
                throw Error(u"Invalid order: %1"_s.arg(orderText));
            OrderColumn o;
            o.column = words[0];
            if (words.size() == 2) {
                if (words[1].compare(u"DESC"_s, Qt::CaseInsensitive) == 0)
                    o.descending = true;
                else if (words[1].compare(u"ASC"_s, Qt::CaseInsensitive) != 0)
                    throw Error(u"Invalid order: %1"_s.arg(orderText));
            }
            order << o;
        }
    }
    setOrder(order);
}

QString Dataset::orderText() const
{
    QStringList parts;
    for (const OrderColumn& o : order_)
        parts << (o.descending ? o.column + u" DESC"_s : o.column);
    return parts.join(u", "_s);
}

} // namespace rt
