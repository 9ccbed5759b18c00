// Reading a wide list by some of its columns: the columns a run reads with
// its rows, and a row's other columns read by its key when they are needed.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"
#include "runtime/db/SqlText.h"

#include <QSet>

#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace {

int indexIn(const QStringList& names, const QString& column)
{
    const qsizetype exact = names.indexOf(column);
    if (exact >= 0)
        return int(exact);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

namespace dsdetail {

qsizetype toCellsAt(const Statement::Cell* read, rows::Cell* cells, const std::vector<int>& at,
                    std::vector<rows::Cell>& readCells)
{
    const qsizetype payload = toCells(read, readCells.data(), int(at.size()));
    for (size_t j = 0; j < at.size(); ++j)
        cells[size_t(at[j])] = readCells[j];
    return payload;
}

} // namespace dsdetail

std::vector<int> Dataset::Impl::columnsToRead(const QStringList& columnNames) const
{
    if (bulk.isEmpty())
        return {};
    // A column is read by its name: a name given twice cannot be.
    QSet<QString> seen;
    for (const QString& name : columnNames) {
        const QString folded = name.toLower();
        if (seen.contains(folded))
            return {};
        seen.insert(folded);
    }
    const int key = indexIn(columnNames, q->keyColumn_);
    if (key < 0) // the other columns are read by the key
        return {};
    std::vector<bool> wanted(size_t(columnNames.size()), false);
    wanted[size_t(key)] = true;
    for (const QString& column : bulk) {
        if (const int i = indexIn(columnNames, column); i >= 0)
            wanted[size_t(i)] = true;
    }
    for (const OrderColumn& o : q->order_) {
        if (const int i = indexIn(columnNames, o.column); i >= 0)
            wanted[size_t(i)] = true;
    }
    std::vector<int> at;
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i])
            at.push_back(int(i));
    }
    if (at.size() == wanted.size())
        return {};
    return at;
}

QString Dataset::Impl::readingSql(const QString& sql, const QStringList& columnNames,
                                  const std::vector<int>& at)
{
    QStringList columns;
    for (int i : at)
        columns << quotedSqlName(columnNames[i]);
    // The engine reads only these columns of the query's rows (a query of
    // one table is read as that table's columns).
    return u"SELECT "_s + columns.join(u", "_s) + u" FROM ("_s + sql + u"\n) AS rows_read"_s;
}

bool Dataset::Impl::completeRow(Slot& row, rows::Arena& into)
{
    const int n = columns();
    const int k = q->columnIndex(q->keyColumn_);
    if (k < 0 || !rows::hasDeferred(row.data, n))
        return false;
    const QVariant key = rows::toVariant(rows::cell(row.data, n, k));
    if (!byKeyRead)
        byKeyRead = std::make_unique<Statement>(
            *q->connection_, u"SELECT * FROM ("_s + sqltext::stripped(q->sql_) +
                                 u"\n) AS rows_read WHERE "_s + quotedSqlName(q->keyColumn_) + u" = ?"_s);
    Statement& st = *byKeyRead;
    st.reset(); // (after an error of its last use)
    st.bind(1, key);
    if (!st.step())
        return false;
    if (st.columnCount() != n)
        columnsChanged();
    std::vector<Statement::Cell> read(static_cast<size_t>(n));
    std::vector<Cell> cells(static_cast<size_t>(n));
    st.readRow(read.data(), n);
    row.data = rows::encode(into, cells.data(), n, toCells(read.data(), cells.data(), n));
    st.reset(); // a statement standing on a row would keep the file's read lock
    return true;
}

void Dataset::Impl::completeShownRow(int row)
{
    Slot& slot = rows[size_t(row)];
    const quint32* before = slot.data;
    if (!completeRow(slot, arena))
        return;
    // The values read with the row are what the views show: should another
    // program have changed them meanwhile, the views show the new ones.
    const int n = columns();
    for (int c = 0; c < n; ++c) {
        const Cell was = rows::cell(before, n, c);
        if (was.type != rows::Deferred && !identical(rows::toVariant(was), rows::toVariant(cellAt(row, c)))) {
            Q_EMIT q->rowChanged(row);
            return;
        }
    }
}

void Dataset::Impl::completeRows(std::vector<Slot>& in, rows::Arena& into)
{
    const int n = columns();
    const int k = q->columnIndex(q->keyColumn_);
    if (k < 0)
        return;
    std::unordered_map<qint64, size_t> byWholeKey;
    std::vector<size_t> others; // rows whose key is not a whole number
    for (size_t r = 0; r < in.size(); ++r) {
        if (!rows::hasDeferred(in[r].data, n))
            continue;
        const Cell key = rows::cell(in[r].data, n, k);
        if (key.type == rows::Int)
            byWholeKey.emplace(key.i, r);
        else
            others.push_back(r);
    }
    if (!byWholeKey.empty()) {
        Statement st(*q->connection_, composedSql(false)); // (the rows are found by key)
        if (hasLink())
            st.bind(1, linkValue);
        if (st.columnCount() != n)
            columnsChanged();
        std::vector<Statement::Cell> read(static_cast<size_t>(n));
        std::vector<Cell> cells(static_cast<size_t>(n));
        size_t left = byWholeKey.size();
        while (left > 0 && st.step()) {
            st.readRow(read.data(), n);
            const Statement::Cell& key = read[size_t(k)];
            if (key.type != StorageClass::Integer)
                continue;
            const auto it = byWholeKey.find(key.i);
            if (it == byWholeKey.end())
                continue;
            in[it->second].data = rows::encode(into, cells.data(), n, toCells(read.data(), cells.data(), n));
            byWholeKey.erase(it);
            --left;
        }
    }
    for (size_t r : others)
        completeRow(in[r], into);
}

bool Dataset::Impl::anyDeferred(const std::vector<Slot>& in, const std::vector<int>& columns)
{
    for (const Slot& s : in) {
        for (int c : columns) {
            if (c >= 0 && (s.data[c] >> rows::kOffsetBits) == rows::Deferred)
                return true;
        }
    }
    return false;
}

void Dataset::setBulkColumns(const QStringList& columns)
{
    d->bulk = columns;
}

QStringList Dataset::bulkColumns() const
{
    return d->bulk;
}

void Dataset::setKeyOrder(bool on)
{
    d->keyOrder = on;
}

void Dataset::readDeferredColumns()
{
    if (!isOpen())
        notOpen();
    d->finishFetch();
    d->completeRows(d->rows, d->arena);
}

} // namespace rt
