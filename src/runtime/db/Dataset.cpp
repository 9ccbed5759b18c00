// Running a dataset's query and holding its rows: open, close, refresh, the query, the filter, columns.

#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"
#include "runtime/db/RowSharing.h"
#include "runtime/db/SqlText.h"

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace dsdetail {

[[noreturn]] void notOpen()
{
    throw Error(u"Операция невозможна: набор данных закрыт"_s);
}

[[noreturn]] void columnsChanged()
{
    throw Error(u"Столбцы таблицы изменились, пока программа работала. Перезапустите программу."_s);
}

} // namespace dsdetail

QString Dataset::Impl::keyOrderClause() const
{
    // A file's table gives an unordered scan in key order already; an order
    // there could change how a filter is looked up.
    if (!keyOrder || q->connection_->kind() != Connection::Kind::Server ||
        sqltext::needsWrapping(sqltext::stripped(q->sql_))) // (one with an order of its own keeps it)
        return {};
    return u"\nORDER BY "_s + quotedSqlName(q->keyColumn_);
}

QString Dataset::Impl::composedSql(bool ordered) const
{
    const QString clause = ordered ? keyOrderClause() : QString();
    const QString base = sqltext::stripped(q->sql_);
    QStringList conditions;
    const bool link = hasLink();
    if (!q->filter_.isEmpty())
        conditions << (link ? u"("_s + q->filter_ + u"\n)"_s : q->filter_);
    if (link)
        conditions << quotedSqlName(detailColumn) + u" = ?"_s;
    // The clause starts on a line of its own: a query ending in a line
    // comment would otherwise swallow it. A query in FROM needs a name on a
    // server.
    const bool wrap = sqltext::needsWrapping(base);
    if (conditions.isEmpty())
        return base + clause;
    const QString where = conditions.join(u" AND "_s);
    if (wrap)
        return u"SELECT * FROM ("_s + base + u"\n) AS rows_read WHERE "_s + where + clause;
    return base + u"\nWHERE "_s + where + clause;
}

std::unique_ptr<Fetched> Dataset::Impl::fetch(const HeldRows& held, int deferAfter, const QVariant& keepKey)
{
    Connection& c = *q->connection_;
    const QString sql = composedSql();
    Statement st(c, sql); // DbError when the engine rejects it
    // Text after the first statement would otherwise be ignored.
    if (st.hasTrailingText())
        throw DbError(u"Запрос набора данных должен быть одной командой SELECT"_s, 1);
    if (!st.readsOnly())
        throw DbError(u"Запрос набора данных должен быть командой SELECT"_s, 21);
    auto f = std::make_unique<Fetched>();
    f->arena.setPool(&pool);
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) {
        f->names << st.columnName(i);
        f->declTypes << st.columnDeclType(i);
    }
    // Only some of the columns read with the rows: the others take none.
    const std::vector<int> at = columnsToRead(f->names);
    std::optional<Statement> narrow;
    if (!at.empty())
        narrow.emplace(c, readingSql(composedSql(false), f->names, at) + keyOrderClause());
    Statement& rd = narrow ? *narrow : st;
    QVariant link;
    if (hasLink()) {
        link = masterValue();
        rd.bind(1, link);
    }
    const int m = at.empty() ? n : int(at.size());
    std::vector<Cell> cells(static_cast<size_t>(n));
    if (!at.empty()) {
        for (Cell& x : cells)
            x.type = rows::Deferred;
    }
    std::vector<Cell> readCells(static_cast<size_t>(m));
    std::vector<Statement::Cell> read(static_cast<size_t>(m));
    // An order by one column: its texts are looked up while each row is at
    // hand, not in a second pass over all the rows.
    int textColumn = -1;
    const int keyColumn = int(f->names.indexOf(q->keyColumn_));
    if (q->order_.size() == 1) {
        for (int i = 0; i < n && textColumn < 0; ++i) {
            if (f->names[i].compare(q->order_[0].column, Qt::CaseInsensitive) == 0)
                textColumn = i;
        }
    }
    f->textEntriesComplete = textColumn >= 0;
    f->entryColumn = textColumn;
    // Blocks of the rows held that a row read again unchanged may share (for
    // a list of some size: a small one is simply read again).
    RowSharing sharing(held.arena, held.byKey,
                       held.share && keyColumn >= 0 && held.arena.chunks().size() >= 4 &&
                           f->names == held.names,
                       n, keyColumn, held.keepAll);
    // The rows past deferAfter are left to be read later, once the row to
    // stay current on has been read.
    // A server sends the rows of one query at a time: counted while they
    // come, the count would wait for all of them. It is counted first there
    // (a change committed in between shows as a count not met, and the
    // views are reset to the rows read).
    const std::optional<int> counted = deferAfter > 0 && c.kind() == Connection::Kind::Server
                                           ? std::optional<int>(countRun())
                                           : std::nullopt;
    const bool intKeepKey = storageClass(keepKey) == StorageClass::Integer;
    bool keepKeyRead = !keepKey.isValid() || keyColumn < 0;
    while (rd.step()) {
        if (deferAfter > 0 && f->rows.size() >= size_t(deferAfter) && keepKeyRead) {
            sharing.stop(*f); // the rows held are let go at once
            leaveRest(rd, *f, counted, at);
            break;
        }
        rd.readRow(read.data(), m);
        const qsizetype payload = at.empty() ? toCells(read.data(), cells.data(), n)
                                             : toCellsAt(read.data(), cells.data(), at, readCells);
        const qint64 key =
            keyColumn >= 0 && cells[size_t(keyColumn)].type == rows::Int ? cells[size_t(keyColumn)].i : -1;
        if (!keepKeyRead)
            keepKeyRead = intKeepKey ? key == keepKey.toLongLong()
                                     : identical(rows::toVariant(cells[size_t(keyColumn)]), keepKey);
        // A row read again unchanged is compared with its held block, not
        // encoded again.
        const quint32* heldBlock = sharing.held(key);
        const bool same = heldBlock && rows::sameRow(heldBlock, cells.data(), n, payload);
        const quint32* block =
            sharing.take(*f, same ? heldBlock : rows::encode(f->arena, cells.data(), n, payload), same, key);
        noteKey(*f, block, key);
        f->rows.push_back({block, f->nextSeq++});
        if (f->textEntriesComplete)
            noteTextEntry(*f, held, cells[size_t(textColumn)], same, key);
    }
    linkValue = link;
    return f;
}

// The entry of a row's text in the column ordered by. A row read again
// unchanged has the entry its held block had, without a look-up.
void Dataset::Impl::noteTextEntry(Fetched& f, const HeldRows& held, const Cell& t, bool same, qint64 key)
{
    quint32 e = kNoText;
    if (t.type == rows::Text) {
        if (same && f.entryColumn == held.entryColumn && quint64(key) < held.entryByKey.size())
            e = held.entryByKey[size_t(key)];
        if (e == kNoText)
            e = ranks.entry(t.p, t.len, key);
    } else if (t.type != rows::Null) {
        f.textEntriesComplete = false;
        f.textEntries = {};
        f.entryByKey = {};
        return;
    }
    f.textEntries.push_back(e);
    if (!f.byKeyUsable) { // (and then noteKey has dropped byKey)
        f.entryByKey = {};
        return;
    }
    if (key < 0)
        return;
    // noteKey has made byKey long enough for the key.
    if (f.entryByKey.size() < f.byKey.size())
        f.entryByKey.resize(f.byKey.size(), kNoText);
    f.entryByKey[size_t(key)] = e;
}

int Dataset::Impl::findKey(const std::vector<Slot>& in, int columnCount, int keyColumn,
                           const QVariant& key) const
{
    if (keyColumn < 0 || !key.isValid())
        return -1;
    if (storageClass(key) == StorageClass::Integer) {
        // Whole-number keys compare as numbers, without a value made per row.
        const qint64 k = key.toLongLong();
        for (size_t r = 0; r < in.size(); ++r) {
            const Cell c = rows::cell(in[r].data, columnCount, keyColumn);
            if (c.type == rows::Int && c.i == k)
                return int(r);
        }
        return -1;
    }
    for (size_t r = 0; r < in.size(); ++r) {
        if (identical(rows::toVariant(rows::cell(in[r].data, columnCount, keyColumn)), key))
            return int(r);
    }
    return -1;
}

// Runs the query and shows its rows. Nothing changes when it fails. The
// current row goes to the row whose key is keepKey, else to the first.
std::exception_ptr Dataset::Impl::run(const QVariant& keepKey)
{
    const std::optional<Stamp> now = stampNow();
    const bool readsWhole = q->filter_.isEmpty() && !hasLink();
    const bool wholeStored = whole && now && *now == wholeStamp;
    // Back to the whole list kept, still as stored: its rows again.
    const bool again = readsWhole && wholeStored;
    // Narrowing the whole list shown, still as stored: it is kept.
    const bool keepShown = !readsWhole && !whole && shownStamp && now && *shownStamp == *now;
    // Only the whole list is read in parts: its count is cheap (an index
    // counts it), a filter's would cost another pass over the table. A run
    // with a client-side order needs every row to show the first.
    const int deferAfter = firstRows > 0 && readsWhole && q->order_.isEmpty() && !wholeStored ? firstRows : 0;
    std::unique_ptr<Fetched> f;
    if (again) {
        f = wholeAgain();
    } else if (whole) {
        // The rows read share the whole list's blocks: it stays while still
        // as stored, else its blocks become the dataset's own for this run.
        f = fetch({whole->arena, whole->byKey, whole->entryByKey, whole->entryColumn, whole->names, true,
                   wholeStored},
                  deferAfter, keepKey);
    } else {
        f = fetch({arena, byKey, entryByKey, entryColumn, names, true, keepShown}, deferAfter, keepKey);
    }
    const std::vector<int> orderCols = resolveOrder(q->order_, f->names);
    int keyCol = int(f->names.indexOf(q->keyColumn_));
    // The whole list kept may lack a column ordered by now.
    if (again && !sameOrder(wholeOrder, q->order_) && anyDeferred(f->rows, orderCols))
        completeRows(f->rows, whole->arena);
    if (!again || !sameOrder(wholeOrder, q->order_))
        sortRows(f->rows, int(f->names.size()), q->order_, orderCols, keyCol,
                 f->textEntriesComplete && orderCols.size() == 1 ? &f->textEntries : nullptr);
    int target = findKey(f->rows, int(f->names.size()), keyCol, keepKey);
    if (target < 0)
        target = f->rows.empty() ? -1 : 0;

    const DatasetState oldState = q->state_;
    Q_EMIT q->aboutToReset();
    dropPending(); // the rest of the rows run before, if any
    if (keepShown)
        keepShownAsWhole();
    names = std::move(f->names);
    declTypes = std::move(f->declTypes);
    index.clear();
    for (int i = 0; i < names.size(); ++i) {
        if (!index.contains(names[i])) // a repeated name means its first column
            index.insert(names[i], i);
    }
    orderColumns = orderCols;
    rows.swap(f->rows);
    nextSeq = f->nextSeq;
    if (again) {
        arena.swap(whole->arena);
        byKey.swap(whole->byKey);
        entryByKey.swap(whole->entryByKey);
        entryColumn = whole->entryColumn;
        whole.reset(); // frees the narrowed rows' own blocks
        f.reset();
    } else {
        byKey.swap(f->byKey);
        entryByKey.swap(f->entryByKey);
        entryColumn = entryByKey.empty() ? -1 : f->entryColumn;
        if (wholeStored || keepShown) {
            arena.swap(f->arena); // (blocks shared with it lie in whole's arena)
        } else {
            if (whole) { // no longer what is stored: the blocks shared with it stay, as the dataset's own
                arena.swap(whole->arena);
                whole.reset(); // frees the narrowed rows' own blocks
            }
            if (f->reused > 0) { // blocks shared with the rows held before
                arena.adopt(f->arena);
                compactRows(f->heldChunk, f->liveWords);
            } else {
                arena.swap(f->arena);
            }
        }
        pending = std::move(f->rest);
        f.reset(); // frees the previous rows
    }
    if (pending)
        pending->stamp = readsWhole ? now : std::nullopt;
    shownStamp = readsWhole && !pending ? now : std::nullopt;
    original = nullptr;
    changed.clear();
    returnRow = -1;
    q->current_ = target;
    q->bof_ = target <= 0;
    q->eof_ = rows.empty();
    q->modified_ = false;
    q->state_ = DatasetState::Browse;
    std::exception_ptr error;
    updateDetails(error, true);
    Q_EMIT q->reset();
    if (oldState != DatasetState::Browse)
        Q_EMIT q->stateChanged(q->state_);
    Q_EMIT q->afterScroll();
    if (pending)
        startIdleRead();
    return error;
}

std::optional<Stamp> Dataset::Impl::stampNow() const
{
    if (hasLink())
        return std::nullopt;
    Connection& c = *q->connection_;
    try {
        return Stamp{c.changeCounter(), c.writeCount(), q->sql_};
    } catch (const DbError& e) {
        // Another program is writing: the rows are read as they come.
        if (!isBusyError(e.code()))
            throw;
        return std::nullopt;
    }
}

std::unique_ptr<Fetched> Dataset::Impl::wholeAgain()
{
    auto f = std::make_unique<Fetched>();
    f->arena.setPool(&pool);
    f->names = whole->names;
    f->declTypes = whole->declTypes;
    f->rows = whole->rows;
    f->nextSeq = whole->nextSeq;
    return f;
}

void Dataset::Impl::keepShownAsWhole()
{
    whole = std::make_unique<Fetched>();
    whole->arena.setPool(&pool);
    whole->names = names;
    whole->declTypes = declTypes;
    whole->rows.swap(rows);
    whole->nextSeq = nextSeq;
    whole->arena.swap(arena);
    whole->byKey.swap(byKey);
    whole->entryByKey.swap(entryByKey);
    whole->entryColumn = entryColumn;
    wholeOrder = q->order_;
    wholeStamp = *shownStamp;
}

Dataset::Dataset(Connection& connection, QString sql, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this)), connection_(&connection), sql_(std::move(sql))
{
}

Dataset::~Dataset()
{
    d->leaveMasterSource();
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
        d->byKeyRead.reset();
        return;
    }
    d->settle();
    d->prepareDetails();
    const QString previous = sql_;
    sql_ = sql;
    d->byKeyRead.reset();
    std::exception_ptr detailError;
    try {
        detailError = d->run();
    } catch (...) {
        sql_ = previous;
        throw;
    }
    raise(detailError);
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
    std::exception_ptr detailError;
    try {
        detailError = d->run();
    } catch (...) {
        // The failed run replaced nothing: the rows of the previous condition
        // are still the ones held and shown.
        filter_ = previous;
        throw;
    }
    raise(detailError);
}

void Dataset::open()
{
    if (isOpen())
        return;
    const std::exception_ptr detailError = d->run();
    if (d->hasLink() && !d->masterDataset)
        d->attachMasterDataset();
    raise(detailError);
}

void Dataset::close()
{
    if (!isOpen())
        return;
    Q_EMIT aboutToReset();
    d->dropPending();
    d->byKeyRead.reset();
    d->rows.clear();
    d->arena.clear();
    d->whole.reset();
    d->shownStamp.reset();
    d->pool.clear();
    d->names.clear();
    d->declTypes.clear();
    d->index.clear();
    d->orderColumns.clear();
    d->ranks.clear();
    d->byKey = {};
    d->entryByKey = {};
    d->entryColumn = -1;
    d->linkValue = QVariant();
    d->endEdit();
    current_ = -1;
    eof_ = bof_ = true;
    state_ = DatasetState::Inactive;
    std::exception_ptr detailError;
    d->updateDetails(detailError, true);
    Q_EMIT reset();
    Q_EMIT stateChanged(state_);
    Q_EMIT afterScroll();
    raise(detailError);
}

void Dataset::refresh()
{
    if (!isOpen())
        notOpen();
    d->settle();
    d->prepareDetails();
    const QVariant key = current_ >= 0 ? value(keyColumn_) : QVariant();
    raise(d->run(key));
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

int Dataset::Impl::columnOrThrow(const QString& column) const
{
    const int c = q->columnIndex(column);
    if (c < 0)
        throw Error(u"Field '%1' not found"_s.arg(column));
    return c;
}

QString Dataset::columnDeclType(int column) const
{
    return column >= 0 && column < d->declTypes.size() ? d->declTypes[column] : QString();
}

} // namespace rt
