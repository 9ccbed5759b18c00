#include "runtime/db/Dataset.h"

#include "runtime/db/RowStore.h"
#include "runtime/db/SqlText.h"
#include "runtime/ui/ErrorDisplay.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

using rows::Cell;

struct Slot {
    const quint32* data;
    qint64 seq; // position in the query's own order (new rows after the fetched ones)
};

// Whether two values are the same value of the same storage class.
bool identical(const QVariant& a, const QVariant& b)
{
    const StorageClass ca = storageClass(a);
    if (ca != storageClass(b))
        return false;
    return ca == StorageClass::Null || a == b;
}

// The text a value is written as (dates in the stored forms).
QString storedText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    case QMetaType::QTime:
        return v.toTime().toString(u"hh:mm:ss"_s);
    default:
        return v.toString();
    }
}

// A value as a cell; bytes holds text or blob bytes the cell points at.
Cell cellOf(const QVariant& v, QByteArray& bytes)
{
    Cell c;
    switch (storageClass(v)) {
    case StorageClass::Null:
        break;
    case StorageClass::Integer:
        c.type = rows::Int;
        c.i = v.toLongLong();
        break;
    case StorageClass::Real:
        c.type = rows::Real;
        c.r = v.toDouble();
        if (std::isnan(c.r))
            c.type = rows::Null; // the engine stores NaN as NULL
        break;
    case StorageClass::Text:
        bytes = storedText(v).toUtf8();
        c.type = rows::Text;
        c.p = bytes.constData();
        c.len = bytes.size();
        break;
    case StorageClass::Blob:
        bytes = v.toByteArray();
        c.type = rows::Blob;
        c.p = bytes.constData();
        c.len = bytes.size();
        break;
    }
    return c;
}

QString cellText(const Cell& c)
{
    switch (c.type) {
    case rows::Int:
        return QString::number(c.i);
    case rows::Real:
        return QString::number(c.r, 'g', 15);
    case rows::Text:
    case rows::Blob:
        return QString::fromUtf8(c.p, c.len);
    default:
        return {};
    }
}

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

QString identifier(const QString& name)
{
    QString q = name;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

QString dbMessage(Connection& c)
{
    return c.lastError();
}

[[noreturn]] void notOpen()
{
    throw Error(u"Операция невозможна: набор данных закрыт"_s);
}

// What a run of the query produced, not yet shown.
struct Fetched {
    QStringList names;
    QStringList declTypes;
    rows::Arena arena;
    std::vector<Slot> rows;
    qint64 nextSeq = 0;
};

} // namespace

struct Dataset::Impl {
    explicit Impl(Dataset* owner) : q(owner) {}

    Dataset* q;

    // Columns of the query.
    QStringList names;
    QStringList declTypes;
    QHash<QString, int> index;
    std::vector<int> orderColumns; // column numbers of order_

    // Rows in display order.
    rows::Arena arena;
    std::vector<Slot> rows;
    qint64 nextSeq = 0;

    // The pending row.
    const quint32* original = nullptr; // edit: the row as it was fetched or last posted
    std::vector<bool> changed;         // edit: columns set since edit()
    int returnRow = -1;                // insert: the row that was current before append()
    int inNewRecord = 0;               // values set now are defaults, not user changes

    // Master-detail.
    QString masterColumn;
    QString detailColumn;
    QPointer<Dataset> masterDataset;
    QList<QMetaObject::Connection> sourceConnections;
    QList<QMetaObject::Connection> masterConnections;
    QVariant linkValue; // master value the rows were read for
    QList<QPointer<Dataset>> details;

    int count() const { return int(rows.size()); }
    int columns() const { return int(names.size()); }

    Cell cellAt(int row, int column) const { return rows::cell(rows[size_t(row)].data, columns(), column); }

    int columnOrThrow(const QString& column) const
    {
        const int c = q->columnIndex(column);
        if (c < 0)
            throw Error(u"Field '%1' not found"_s.arg(column));
        return c;
    }

    bool hasLink() const { return q->master_ && !detailColumn.isEmpty(); }

    QVariant masterValue() const
    {
        if (!q->master_)
            return {};
        const Dataset* m = q->master_->dataset();
        if (!m || !m->isOpen() || m->currentRow() < 0)
            return {};
        return m->value(masterColumn);
    }

    // ---- query text ----------------------------------------------------------

    QString composedSql() const
    {
        const QString base = sqltext::stripped(q->sql_);
        QStringList conditions;
        const bool link = hasLink();
        if (!q->filter_.isEmpty())
            conditions << (link ? u"("_s + q->filter_ + u"\n)"_s : q->filter_);
        if (link)
            conditions << identifier(detailColumn) + u" = ?"_s;
        if (conditions.isEmpty())
            return base;
        const QString where = conditions.join(u" AND "_s);
        if (sqltext::needsWrapping(base))
            return u"SELECT * FROM ("_s + base + u") WHERE "_s + where;
        return base + u" WHERE "_s + where;
    }

    QString writeTable() const
    {
        const QString t = q->tableName();
        if (t.isEmpty())
            throw Error(u"No table to write to in the query: %1"_s.arg(q->sql_));
        return t;
    }

    int keyIndexOrThrow() const
    {
        const int k = q->columnIndex(q->keyColumn_);
        if (k < 0)
            throw Error(u"Key field '%1' not found"_s.arg(q->keyColumn_));
        return k;
    }

    // ---- running the query ---------------------------------------------------

    // Rejects text after the first statement: it would otherwise be ignored.
    static void checkSingleStatement(Connection& c, const Statement& st, const QByteArray& utf8)
    {
        const char* used = sqlite3_sql(st.handle());
        const qsizetype n = used ? qsizetype(std::strlen(used)) : utf8.size();
        if (n >= utf8.size())
            return;
        const QByteArray tail = utf8.mid(n);
        sqlite3_stmt* extra = nullptr;
        const int rc = sqlite3_prepare_v2(c.handle(), tail.constData(), int(tail.size()), &extra, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(dbMessage(c), rc);
        if (extra) {
            sqlite3_finalize(extra);
            throw DbError(u"Запрос набора данных должен быть одной командой SELECT"_s, SQLITE_ERROR);
        }
    }

    std::unique_ptr<Fetched> fetch()
    {
        Connection& c = *q->connection_;
        const QString sql = composedSql();
        Statement st(c, sql); // DbError when the engine rejects it
        checkSingleStatement(c, st, sql.toUtf8());
        sqlite3_stmt* h = st.handle();
        if (!sqlite3_stmt_readonly(h) || sqlite3_column_count(h) == 0)
            throw DbError(u"Запрос набора данных должен быть командой SELECT"_s, SQLITE_MISUSE);
        QVariant link;
        if (hasLink()) {
            link = masterValue();
            st.bind(1, link);
        }

        auto f = std::make_unique<Fetched>();
        const int n = st.columnCount();
        for (int i = 0; i < n; ++i) {
            f->names << st.columnName(i);
            f->declTypes << st.columnDeclType(i);
        }
        std::vector<Cell> cells(static_cast<size_t>(n));
        int rc;
        while ((rc = sqlite3_step(h)) == SQLITE_ROW) {
            qsizetype payload = 0;
            for (int i = 0; i < n; ++i) {
                Cell& x = cells[size_t(i)];
                switch (sqlite3_column_type(h, i)) {
                case SQLITE_INTEGER:
                    x.type = rows::Int;
                    x.i = sqlite3_column_int64(h, i);
                    payload += rows::intWidth(x.i);
                    break;
                case SQLITE_FLOAT:
                    x.type = rows::Real;
                    x.r = sqlite3_column_double(h, i);
                    payload += 8;
                    break;
                case SQLITE_TEXT:
                    x.type = rows::Text;
                    x.p = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
                    x.len = sqlite3_column_bytes(h, i);
                    if (!x.p && x.len == 0 && sqlite3_errcode(c.handle()) == SQLITE_NOMEM)
                        throw DbError(dbMessage(c), SQLITE_NOMEM);
                    payload += x.len;
                    break;
                case SQLITE_BLOB:
                    x.type = rows::Blob;
                    x.p = static_cast<const char*>(sqlite3_column_blob(h, i));
                    x.len = sqlite3_column_bytes(h, i);
                    payload += x.len;
                    break;
                default:
                    x.type = rows::Null;
                    break;
                }
            }
            f->rows.push_back({rows::encode(f->arena, cells.data(), n, payload), f->nextSeq++});
        }
        if (rc != SQLITE_DONE) {
            const QString msg = dbMessage(c);
            sqlite3_reset(h);
            throw DbError(msg, rc);
        }
        linkValue = link;
        return f;
    }

    // The column numbers of an order in the given columns (Error if absent).
    static std::vector<int> resolveOrder(const QList<OrderColumn>& order, const QStringList& names)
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
    static void sortRows(std::vector<Slot>& rows, int columnCount, const QList<OrderColumn>& order,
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

    int findKey(const std::vector<Slot>& in, int columnCount, int keyColumn, const QVariant& key) const
    {
        if (keyColumn < 0 || !key.isValid())
            return -1;
        for (size_t r = 0; r < in.size(); ++r) {
            if (identical(rows::toVariant(rows::cell(in[r].data, columnCount, keyColumn)), key))
                return int(r);
        }
        return -1;
    }

    // Runs the query and shows its rows. Nothing changes when it fails. The
    // current row goes to the row whose key is keepKey, else to the first.
    void run(const QVariant& keepKey = {})
    {
        std::unique_ptr<Fetched> f = fetch();
        const std::vector<int> orderCols = resolveOrder(q->order_, f->names);
        sortRows(f->rows, int(f->names.size()), q->order_, orderCols);
        int keyCol = int(f->names.indexOf(q->keyColumn_));
        int target = findKey(f->rows, int(f->names.size()), keyCol, keepKey);
        if (target < 0)
            target = f->rows.empty() ? -1 : 0;

        const DatasetState oldState = q->state_;
        Q_EMIT q->aboutToReset();
        names = std::move(f->names);
        declTypes = std::move(f->declTypes);
        index.clear();
        for (int i = 0; i < names.size(); ++i) {
            if (!index.contains(names[i])) // a repeated name means its first column
                index.insert(names[i], i);
        }
        orderColumns = orderCols;
        rows.swap(f->rows);
        std::swap(arena, f->arena);
        nextSeq = f->nextSeq;
        f.reset(); // frees the previous rows
        original = nullptr;
        changed.clear();
        returnRow = -1;
        q->current_ = target;
        q->bof_ = target <= 0;
        q->eof_ = rows.empty();
        q->modified_ = false;
        q->state_ = DatasetState::Browse;
        Q_EMIT q->reset();
        if (oldState != DatasetState::Browse)
            Q_EMIT q->stateChanged(q->state_);
        Q_EMIT q->afterScroll();
    }

    // ---- pending row ---------------------------------------------------------

    // Before moving or re-reading: a changed pending row is posted, an
    // unchanged new one dropped, an unchanged edit ends.
    void settle()
    {
        switch (q->state_) {
        case DatasetState::Edit:
            if (q->modified_) {
                q->post();
            } else {
                endEdit();
                Q_EMIT q->stateChanged(q->state_);
            }
            break;
        case DatasetState::Insert:
            if (q->modified_)
                q->post();
            else
                dropNewRow();
            break;
        default:
            break;
        }
    }

    // Open details that follow this dataset settle their own pending rows
    // before this dataset's current row changes (raises when one cannot post).
    void prepareDetails()
    {
        const QList<QPointer<Dataset>> list = details;
        for (const QPointer<Dataset>& p : list) {
            Dataset* dt = p;
            if (!dt || !dt->isOpen() || !dt->master_ || !dt->master_->isEnabled() ||
                dt->master_->dataset() != q)
                continue;
            dt->d->settle();
        }
    }

    void endEdit()
    {
        original = nullptr;
        changed.clear();
        returnRow = -1;
        q->modified_ = false;
        q->state_ = DatasetState::Browse;
    }

    void dropNewRow()
    {
        const int row = q->current_;
        int back = returnRow;
        Q_EMIT q->rowAboutToBeRemoved(row);
        rows.erase(rows.begin() + row);
        if (back < 0 || back >= count())
            back = count() - 1;
        q->current_ = back;
        q->eof_ = q->bof_ = rows.empty();
        endEdit();
        Q_EMIT q->rowRemoved(row);
        Q_EMIT q->stateChanged(q->state_);
        Q_EMIT q->afterScroll();
    }

    // Replaces one value of the current row by building a new block.
    void writeCell(int column, const QVariant& value)
    {
        const int n = columns();
        const quint32* old = rows[size_t(q->current_)].data;
        std::vector<Cell> cells(static_cast<size_t>(n));
        qsizetype payload = 0;
        QByteArray bytes;
        for (int i = 0; i < n; ++i) {
            cells[size_t(i)] = i == column ? cellOf(value, bytes) : rows::cell(old, n, i);
            payload += rows::payloadSize(cells[size_t(i)]);
        }
        rows[size_t(q->current_)].data = rows::encode(arena, cells.data(), n, payload);
    }

    void moveCurrent(int target, bool bof, bool eof)
    {
        if (target == q->current_) {
            q->bof_ = bof;
            q->eof_ = eof;
            return;
        }
        prepareDetails();
        q->current_ = target;
        q->bof_ = bof;
        q->eof_ = eof;
        Q_EMIT q->afterScroll();
    }

    bool matches(const Cell& c, const QVariant& value, LocateOptions options, const QString& needle) const
    {
        if (storageClass(value) == StorageClass::Null)
            return c.type == rows::Null;
        if (c.type == rows::Null || c.type == rows::Blob)
            return false;
        const StorageClass vc = storageClass(value);
        if (!(options & PartialKey) && (vc == StorageClass::Integer || vc == StorageClass::Real) &&
            (c.type == rows::Int || c.type == rows::Real)) {
            if (c.type == rows::Int && vc == StorageClass::Integer)
                return c.i == value.toLongLong();
            const double x = c.type == rows::Int ? double(c.i) : c.r;
            return x == value.toDouble();
        }
        QString text = cellText(c);
        if (options & CaseInsensitive)
            text = text.toUpper();
        return (options & PartialKey) ? text.contains(needle) : text == needle;
    }

    int find(int column, const QVariant& value, LocateOptions options) const
    {
        QString needle = storedText(value);
        if (options & CaseInsensitive)
            needle = needle.toUpper();
        for (int r = 0; r < count(); ++r) {
            if (matches(cellAt(r, column), value, options, needle))
                return r;
        }
        return -1;
    }

    // ---- master-detail -------------------------------------------------------

    void detachMasterDataset()
    {
        for (const auto& c : std::as_const(masterConnections))
            QObject::disconnect(c);
        masterConnections.clear();
        if (masterDataset) {
            QList<QPointer<Dataset>>& list = masterDataset->d->details;
            list.removeIf([this](const QPointer<Dataset>& p) { return !p || p == q; });
        }
        masterDataset = nullptr;
    }

    void attachMasterDataset()
    {
        detachMasterDataset();
        Dataset* m = q->master_ ? q->master_->dataset() : nullptr;
        if (!m)
            return;
        if (m == q)
            throw Error(u"A dataset cannot be its own master"_s);
        masterDataset = m;
        m->d->details.append(QPointer<Dataset>(q));
        masterConnections << QObject::connect(m, &Dataset::afterScroll, q, [this] { followMaster(false); });
        masterConnections << QObject::connect(m, &Dataset::afterPost, q, [this] { followMaster(false); });
        masterConnections << QObject::connect(m, &Dataset::reset, q, [this] { followMaster(true); });
        masterConnections << QObject::connect(m, &Dataset::rowChanged, q, [this](int row) {
            if (masterDataset && row == masterDataset->currentRow())
                followMaster(false);
        });
        masterConnections << QObject::connect(m, &QObject::destroyed, q, [this] {
            masterConnections.clear();
            masterDataset = nullptr;
        });
    }

    // Re-reads an open detail for the master's current row. Runs inside the
    // master's signals, so errors go to the general error display here.
    void followMaster(bool force)
    {
        if (!q->isOpen() || !q->master_ || !q->master_->isEnabled())
            return;
        if (!force && identical(masterValue(), linkValue))
            return;
        guarded([this] {
            settle();
            prepareDetails();
            run();
        });
    }
};

// ---- Dataset ------------------------------------------------------------------

Dataset::Dataset(Connection& connection, QString sql, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this)), connection_(&connection), sql_(std::move(sql))
{
}

Dataset::~Dataset()
{
    d->detachMasterDataset();
    for (const QPointer<Dataset>& p : std::as_const(d->details)) {
        if (p)
            p->d->masterDataset = nullptr;
    }
}

void Dataset::setSql(const QString& sql)
{
    if (sql == sql_)
        return;
    if (!isOpen()) {
        sql_ = sql;
        return;
    }
    d->settle();
    d->prepareDetails();
    const QString previous = sql_;
    sql_ = sql;
    try {
        d->run();
    } catch (...) {
        sql_ = previous;
        throw;
    }
}

QString Dataset::tableName() const
{
    return sqltext::tableName(sql_);
}

void Dataset::setFilter(const QString& condition)
{
    const QString text = condition.trimmed();
    if (text == filter_)
        return;
    if (!isOpen()) {
        filter_ = text;
        return;
    }
    d->settle();
    d->prepareDetails();
    const QString previous = filter_;
    filter_ = text;
    try {
        d->run();
    } catch (...) {
        // The failed run replaced nothing: the rows of the previous condition
        // are still the ones held and shown.
        filter_ = previous;
        throw;
    }
}

namespace {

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
    Q_EMIT reset();
    Q_EMIT afterScroll();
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

void Dataset::open()
{
    if (isOpen())
        return;
    d->run();
    if (d->hasLink() && !d->masterDataset)
        d->attachMasterDataset();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    d->rows.clear();
    d->arena.clear();
    d->names.clear();
    d->declTypes.clear();
    d->index.clear();
    d->orderColumns.clear();
    d->linkValue = QVariant();
    d->endEdit();
    current_ = -1;
    eof_ = bof_ = true;
    state_ = DatasetState::Inactive;
    Q_EMIT reset();
    Q_EMIT stateChanged(state_);
    Q_EMIT afterScroll();
}

void Dataset::refresh()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->prepareDetails();
    const QVariant key = current_ >= 0 ? value(keyColumn_) : QVariant();
    d->run(key);
}

int Dataset::columnCount() const
{
    return int(d->names.size());
}

QStringList Dataset::columnNames() const
{
    return d->names;
}

int Dataset::columnIndex(const QString& column) const
{
    const auto it = d->index.constFind(column);
    if (it != d->index.constEnd())
        return it.value();
    for (int i = 0; i < d->names.size(); ++i) {
        if (d->names[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString Dataset::columnDeclType(int column) const
{
    return column >= 0 && column < d->declTypes.size() ? d->declTypes[column] : QString();
}

int Dataset::recordCount() const
{
    return d->count();
}

void Dataset::first()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->moveCurrent(isEmpty() ? -1 : 0, true, isEmpty());
}

void Dataset::next()
{
    if (!isOpen())
        notOpen();
    d->settle();
    if (isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    if (current_ < recordCount() - 1)
        d->moveCurrent(current_ + 1, false, false);
    else
        d->moveCurrent(current_, false, true);
}

void Dataset::prior()
{
    if (!isOpen())
        notOpen();
    d->settle();
    if (isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    if (current_ > 0)
        d->moveCurrent(current_ - 1, false, false);
    else
        d->moveCurrent(0, true, false);
}

void Dataset::last()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->moveCurrent(recordCount() - 1, isEmpty(), true);
}

void Dataset::moveTo(int row)
{
    if (!isOpen())
        notOpen();
    if (row == current_)
        return;
    d->settle();
    if (isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    if (row < 0)
        d->moveCurrent(0, true, false);
    else if (row >= recordCount())
        d->moveCurrent(recordCount() - 1, false, true);
    else
        d->moveCurrent(row, false, false);
}

bool Dataset::locate(const QString& column, const QVariant& value, LocateOptions options)
{
    if (!isOpen())
        return false;
    const int c = d->columnOrThrow(column);
    d->settle();
    const int row = d->find(c, value, options);
    if (row < 0)
        return false;
    d->moveCurrent(row, false, false);
    return true;
}

QVariant Dataset::lookup(const QString& keyColumn, const QVariant& keyValue,
                         const QString& resultColumn) const
{
    if (!isOpen())
        return {};
    const int k = d->columnOrThrow(keyColumn);
    const int r = d->columnOrThrow(resultColumn);
    const int row = d->find(k, keyValue, NoOption);
    return row < 0 ? QVariant() : value(row, r);
}

QVariant Dataset::value(const QString& column) const
{
    return value(current_, columnIndex(column));
}

QVariant Dataset::value(int column) const
{
    return value(current_, column);
}

QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= d->count() || column < 0 || column >= d->columns())
        return {};
    return rows::toVariant(d->cellAt(row, column));
}

void Dataset::setValue(const QString& column, const QVariant& value)
{
    if (!isOpen())
        notOpen();
    setValue(d->columnOrThrow(column), value);
}

void Dataset::setValue(int column, const QVariant& value)
{
    if (!isOpen())
        notOpen();
    if (column < 0 || column >= d->columns())
        throw Error(u"Field number %1 not found"_s.arg(column));
    edit();
    d->writeCell(column, value);
    if (state_ == DatasetState::Edit)
        d->changed[size_t(column)] = true;
    if (d->inNewRecord == 0)
        modified_ = true;
    Q_EMIT rowChanged(current_);
}

void Dataset::edit()
{
    if (!isOpen())
        notOpen();
    if (isEditing())
        return;
    if (isEmpty()) {
        // Editing an empty dataset starts a new row, as typing into a bound
        // control of an empty list does.
        append();
        return;
    }
    d->original = d->rows[size_t(current_)].data;
    d->changed.assign(size_t(d->columns()), false);
    modified_ = false;
    state_ = DatasetState::Edit;
    Q_EMIT stateChanged(state_);
}

void Dataset::append()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->prepareDetails();
    const int n = d->columns();
    std::vector<Cell> cells(static_cast<size_t>(n));
    QByteArray linkBytes;
    if (d->hasLink()) {
        const int c = columnIndex(d->detailColumn);
        if (c >= 0)
            cells[size_t(c)] = cellOf(d->masterValue(), linkBytes);
    }
    qsizetype payload = 0;
    for (const Cell& c : cells)
        payload += rows::payloadSize(c);
    const quint32* block = rows::encode(d->arena, cells.data(), n, payload);

    const int row = recordCount();
    Q_EMIT rowAboutToBeInserted(row);
    d->rows.push_back({block, d->nextSeq++});
    d->returnRow = current_;
    d->original = nullptr;
    d->changed.assign(size_t(n), false);
    current_ = row;
    eof_ = bof_ = false;
    modified_ = false;
    state_ = DatasetState::Insert;
    Q_EMIT rowInserted(row);
    Q_EMIT stateChanged(state_);
    {
        // Values the handler sets are defaults: a new row left alone by the
        // user is still unchanged and is dropped when the user moves away.
        ++d->inNewRecord;
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{d->inNewRecord};
        Q_EMIT newRecord();
    }
    Q_EMIT afterScroll();
}

void Dataset::post()
{
    if (!isEditing())
        return;
    Connection& c = *connection_;
    const int n = d->columns();
    const int row = current_;
    const quint32* data = d->rows[size_t(row)].data;
    if (state_ == DatasetState::Edit) {
        QList<int> cols;
        for (int i = 0; i < n; ++i) {
            if (d->changed[size_t(i)])
                cols << i;
        }
        if (!cols.isEmpty()) {
            const QString table = d->writeTable();
            const int key = d->keyIndexOrThrow();
            const QVariant keyValue = rows::toVariant(rows::cell(d->original, n, key));
            if (!keyValue.isValid())
                throw DbError(u"Запись не найдена или изменена другим пользователем"_s);
            QStringList sets;
            for (int i : std::as_const(cols))
                sets << identifier(d->names[i]) + u" = ?"_s;
            Statement st(c, u"UPDATE "_s + identifier(table) + u" SET "_s + sets.join(u", "_s) +
                                u" WHERE "_s + identifier(keyColumn_) + u" = ?"_s);
            int p = 1;
            for (int i : std::as_const(cols))
                st.bind(p++, rows::toVariant(rows::cell(data, n, i)));
            st.bind(p, keyValue);
            st.exec();
            if (c.changes() == 0)
                throw DbError(u"Запись не найдена или изменена другим пользователем"_s);
        }
        d->endEdit();
        Q_EMIT stateChanged(state_);
        Q_EMIT afterPost();
        return;
    }

    // Insert.
    const QString table = d->writeTable();
    QList<int> cols;
    for (int i = 0; i < n; ++i) {
        if (rows::cell(data, n, i).type != rows::Null)
            cols << i;
    }
    QString sql = u"INSERT INTO "_s + identifier(table);
    if (cols.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        QStringList marks;
        for (int i : std::as_const(cols)) {
            names << identifier(d->names[i]);
            marks << u"?"_s;
        }
        sql += u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
    }
    Statement st(c, sql);
    int p = 1;
    for (int i : std::as_const(cols))
        st.bind(p++, rows::toVariant(rows::cell(data, n, i)));
    st.exec();
    const qlonglong newKey = c.lastInsertRowId();
    const int key = columnIndex(keyColumn_);
    const bool keyRead = key >= 0 && rows::cell(data, n, key).type == rows::Null;
    if (keyRead)
        d->writeCell(key, QVariant(newKey));
    d->endEdit();
    if (keyRead)
        Q_EMIT rowChanged(row);
    Q_EMIT stateChanged(state_);
    Q_EMIT afterPost();
}

void Dataset::cancel()
{
    if (state_ == DatasetState::Insert) {
        d->dropNewRow();
        return;
    }
    if (state_ != DatasetState::Edit)
        return;
    const bool wasModified = modified_;
    d->rows[size_t(current_)].data = d->original;
    d->endEdit();
    if (wasModified)
        Q_EMIT rowChanged(current_);
    Q_EMIT stateChanged(state_);
}

void Dataset::deleteRecord()
{
    if (!isOpen())
        notOpen();
    if (state_ == DatasetState::Insert) {
        d->dropNewRow();
        return;
    }
    if (isEmpty())
        throw Error(u"Операция невозможна: набор данных пуст"_s);
    d->prepareDetails();
    const int n = d->columns();
    const int row = current_;
    const quint32* data = state_ == DatasetState::Edit ? d->original : d->rows[size_t(row)].data;
    const QString table = d->writeTable();
    const int key = d->keyIndexOrThrow();
    const QVariant keyValue = rows::toVariant(rows::cell(data, n, key));
    if (!keyValue.isValid())
        throw DbError(u"Запись не найдена или изменена другим пользователем"_s);
    Statement st(*connection_,
                 u"DELETE FROM "_s + identifier(table) + u" WHERE "_s + identifier(keyColumn_) + u" = ?"_s);
    st.bind(1, keyValue);
    st.exec();
    if (connection_->changes() == 0)
        throw DbError(u"Запись не найдена или изменена другим пользователем"_s);

    const bool wasEditing = state_ == DatasetState::Edit;
    Q_EMIT rowAboutToBeRemoved(row);
    d->rows.erase(d->rows.begin() + row);
    d->endEdit();
    current_ = row < recordCount() ? row : recordCount() - 1;
    eof_ = bof_ = isEmpty();
    Q_EMIT rowRemoved(row);
    if (wasEditing)
        Q_EMIT stateChanged(state_);
    Q_EMIT afterDelete();
    Q_EMIT afterScroll();
}

void Dataset::setMasterSource(DataSource* master, const QString& masterColumn, const QString& detailColumn)
{
    if (master && master->dataset() == this)
        throw Error(u"A dataset cannot be its own master"_s);
    for (const auto& c : std::as_const(d->sourceConnections))
        disconnect(c);
    d->sourceConnections.clear();
    d->detachMasterDataset();
    master_ = master;
    d->masterColumn = masterColumn;
    d->detailColumn = detailColumn;
    if (master) {
        d->sourceConnections << connect(master, &DataSource::datasetChanged, this, [this] {
            guarded([this] {
                d->attachMasterDataset();
                d->followMaster(true);
            });
        });
        d->sourceConnections << connect(master, &DataSource::enabledChanged, this, [this](bool enabled) {
            if (enabled)
                d->followMaster(true);
        });
        d->attachMasterDataset();
    }
    if (isOpen()) {
        d->settle();
        d->prepareDetails();
        d->run();
    }
}

// ---- value helpers ------------------------------------------------------------

qlonglong asInt(const QVariant& v)
{
    switch (storageClass(v)) {
    case StorageClass::Integer:
        return v.toLongLong();
    case StorageClass::Real: {
        const double x = v.toDouble();
        return std::isfinite(x) ? qlonglong(std::llround(x)) : 0;
    }
    case StorageClass::Text: {
        const QString s = storedText(v).trimmed();
        bool ok = false;
        const qlonglong i = s.toLongLong(&ok);
        if (ok)
            return i;
        const double x = s.toDouble(&ok);
        return ok && std::isfinite(x) ? qlonglong(std::llround(x)) : 0;
    }
    default:
        return 0;
    }
}

double asDouble(const QVariant& v)
{
    switch (storageClass(v)) {
    case StorageClass::Integer:
        return double(v.toLongLong());
    case StorageClass::Real:
        return v.toDouble();
    case StorageClass::Text: {
        bool ok = false;
        const double x = storedText(v).trimmed().toDouble(&ok);
        return ok ? x : 0.0;
    }
    default:
        return 0.0;
    }
}

QString asText(const QVariant& v)
{
    switch (storageClass(v)) {
    case StorageClass::Null:
        return {};
    case StorageClass::Integer:
        return QString::number(v.toLongLong());
    case StorageClass::Real:
        return QString::number(v.toDouble(), 'g', 15);
    case StorageClass::Blob:
        return QString::fromUtf8(v.toByteArray());
    case StorageClass::Text:
        return storedText(v);
    }
    return {};
}

// ---- DataSource ---------------------------------------------------------------

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent), dataset_(dataset) {}

void DataSource::setDataset(Dataset* dataset)
{
    if (dataset == dataset_)
        return;
    dataset_ = dataset;
    Q_EMIT datasetChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Q_EMIT enabledChanged(enabled);
}

} // namespace rt
