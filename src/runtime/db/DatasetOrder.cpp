// The client-side order of a dataset's rows: comparing values and sorting the rows held.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace {

const QCollator& russianCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// One value prepared for comparing in a client-side order.
struct SortCell {
    quint8 rank = 0; // NULL < numbers < text < blob
    bool isInt = false;
    qint64 i = 0;
    double d = 0;
    const char* p = nullptr; // blob bytes
    qsizetype len = 0;
    int text = -1; // index of the collation key
};

int compareCells(const SortCell& a, const SortCell& b, const std::vector<QCollatorSortKey>& keys)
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
        return keys[size_t(a.text)].compare(keys[size_t(b.text)]);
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

bool sameOrder(const QList<OrderColumn>& a, const QList<OrderColumn>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].descending != b[i].descending || a[i].column.compare(b[i].column, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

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
void Dataset::Impl::sortRows(std::vector<Slot>& rows, int columnCount, const QList<OrderColumn>& order,
                             const std::vector<int>& columns)
{
    const size_t n = rows.size();
    auto bySeq = [](const Slot& a, const Slot& b) { return a.seq < b.seq; };
    if (order.isEmpty()) {
        if (!std::is_sorted(rows.begin(), rows.end(), bySeq))
            std::sort(rows.begin(), rows.end(), bySeq);
        return;
    }
    const QCollator& collator = russianCollator();
    std::vector<std::vector<SortCell>> cells(columns.size());
    std::vector<QCollatorSortKey> keys;
    for (size_t k = 0; k < columns.size(); ++k) {
        std::vector<SortCell>& col = cells[k];
        col.resize(n);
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
                s.text = int(keys.size());
                keys.push_back(collator.sortKey(QString::fromUtf8(c.p, c.len)));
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
    }
    std::vector<quint32> perm(n);
    std::iota(perm.begin(), perm.end(), 0u);
    std::sort(perm.begin(), perm.end(), [&](quint32 a, quint32 b) {
        for (size_t k = 0; k < columns.size(); ++k) {
            int r = compareCells(cells[k][a], cells[k][b], keys);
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
    d->prepareDetails();
    const quint32* currentData = current_ >= 0 ? d->rows[size_t(current_)].data : nullptr;
    std::vector<Slot> sorted = d->rows;
    Impl::sortRows(sorted, d->columns(), order, columns);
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
