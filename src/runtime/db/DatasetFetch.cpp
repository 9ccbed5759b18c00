// Reading a large run in parts: the first rows and the count at once, the
// rest in the event loop's idle time or when a row or an operation needs it.
#include "runtime/db/Dataset.h"

#include "runtime/db/DatasetImpl.h"
#include "runtime/db/DatasetInternal.h"
#include "runtime/db/RowSharing.h"
#include "runtime/db/SqlText.h"

#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace rt {

using namespace dsdetail;

namespace {

// How long one part read in idle time may take: the window stays responsive.
constexpr qint64 kIdlePartNs = 20'000'000;

std::function<void(std::exception_ptr)>& fetchErrorHandler()
{
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

Dataset::WaitNotifier& waitNotifier()
{
    static Dataset::WaitNotifier notifier;
    return notifier;
}

// How many rows are read between two words to the wait's progress.
constexpr size_t kRowsPerProgress = 1024;

} // namespace

namespace dsdetail {

qsizetype toCells(const Statement::Cell* read, rows::Cell* cells, int count)
{
    qsizetype payload = 0;
    for (int i = 0; i < count; ++i) {
        const Statement::Cell& from = read[i];
        rows::Cell& x = cells[i];
        x.type = quint8(from.type); // the storage classes in the order of rows::CellType
        switch (from.type) {
        case StorageClass::Integer:
            x.i = from.i;
            payload += rows::intWidth(x.i);
            break;
        case StorageClass::Real:
            x.r = from.r;
            payload += 8;
            break;
        case StorageClass::Text:
        case StorageClass::Blob:
            x.p = from.p;
            x.len = from.len;
            payload += x.len;
            break;
        case StorageClass::Null:
            break;
        }
    }
    return payload;
}

} // namespace dsdetail

int Dataset::Impl::countRun() const
{
    Statement count(*q->connection_,
                    u"SELECT count(*) FROM ("_s + composedSql(false) + u"\n) AS rows_counted"_s);
    if (!count.step())
        throw DbError(u"Не удалось подсчитать строки набора данных"_s, 1);
    return int(count.int64(0));
}

void Dataset::Impl::leaveRest(Statement& st, Fetched& f, std::optional<int> counted,
                              const std::vector<int>& columnsRead)
{
    auto rest = std::make_unique<Pending>();
    const int n = int(f.names.size());
    rest->keyColumn = int(f.names.indexOf(q->keyColumn_));
    rest->byKeyUsable = f.byKeyUsable;
    rest->columnsRead = columnsRead;
    const size_t m = columnsRead.empty() ? size_t(n) : columnsRead.size();
    rest->read.resize(m);
    rest->readCells.resize(m);
    rest->cells.resize(size_t(n));
    if (!columnsRead.empty()) {
        for (rows::Cell& x : rest->cells)
            x.type = rows::Deferred;
    }
    // Counted while the statement is open: on a file the count sees the
    // same state of the register as the rows (one read transaction).
    rest->total = std::max(counted ? *counted : countRun(), int(f.rows.size()) + 1);
    rest->statement = std::make_unique<Statement>(std::move(st));
    f.rest = std::move(rest);
}

bool Dataset::Impl::readTo(int row, qint64 budgetNs, bool inView, Progress* progress)
{
    if (!pending)
        return true;
    Pending& p = *pending;
    const int n = columns();
    QElapsedTimer clock;
    clock.start();
    const qint64 wanted = row < 0 ? p.total : row + 1;
    advance(progress, count(), wanted);
    try {
        for (;;) {
            if (row >= 0 && count() > row)
                return false;
            if (budgetNs > 0 && (rows.size() & 255) == 0 && clock.nsecsElapsed() > budgetNs)
                return false;
            if (progress && rows.size() % kRowsPerProgress == 0)
                progress->advance(count(), wanted);
            if (!p.onRow && !p.statement->step())
                break;
            p.onRow = false;
            p.statement->readRow(p.read.data(), int(p.read.size()));
            const qsizetype payload =
                p.columnsRead.empty() ? toCells(p.read.data(), p.cells.data(), n)
                                      : toCellsAt(p.read.data(), p.cells.data(), p.columnsRead, p.readCells);
            const rows::Cell& k = p.cells[size_t(std::max(p.keyColumn, 0))];
            const qint64 key = p.keyColumn >= 0 && k.type == rows::Int ? k.i : -1;
            const quint32* block = rows::encode(arena, p.cells.data(), n, payload);
            noteKey(byKey, p.byKeyUsable, rows.size(), block, key);
            rows.push_back({block, nextSeq++});
        }
    } catch (...) {
        endFetch(false, inView);
        throw;
    }
    endFetch(true, inView);
    return true;
}

void Dataset::Impl::endFetch(bool complete, bool inView)
{
    const std::unique_ptr<Pending> p = std::move(pending);
    if (!p)
        return;
    if (idleRead)
        idleRead->stop();
    if (complete && p->stamp)
        shownStamp = p->stamp;
    if (count() == p->total)
        return;
    // The views were told another count: they are reset to the rows read.
    auto resetViews = [this] {
        Q_EMIT q->aboutToReset();
        if (q->current_ >= count())
            q->current_ = count() - 1;
        q->bof_ = q->current_ <= 0;
        q->eof_ = rows.empty();
        Q_EMIT q->reset();
        Q_EMIT q->afterScroll();
    };
    if (inView)
        QMetaObject::invokeMethod(q, resetViews, Qt::QueuedConnection);
    else
        resetViews();
}

void Dataset::Impl::dropPending()
{
    pending.reset();
    if (idleRead)
        idleRead->stop();
}

std::unique_ptr<Progress> Dataset::Impl::noteWait(int row, bool inView) const
{
    const int toRead = (row < 0 ? total() : row + 1) - count();
    if (pending && toRead > std::max(firstRows, 1) && waitNotifier())
        return waitNotifier()(inView);
    return nullptr;
}

void Dataset::Impl::finishFetch()
{
    if (fetchError)
        std::rethrow_exception(std::exchange(fetchError, nullptr));
    const std::unique_ptr<Progress> progress = noteWait(-1, false);
    readTo(-1, 0, false, progress.get());
}

void Dataset::Impl::readToQuietly(int row) noexcept
{
    try {
        const std::unique_ptr<Progress> progress = noteWait(row, true);
        readTo(row, 0, true, progress.get());
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (const auto& handler = fetchErrorHandler()) // not from inside the view's painting
            QMetaObject::invokeMethod(
                q, [handler, error] { handler(error); }, Qt::QueuedConnection);
        else
            fetchError = error;
    }
}

void Dataset::Impl::startIdleRead()
{
    if (!idleRead) {
        idleRead = new QTimer(q);
        idleRead->setObjectName(u"idleRead"_s);
        idleRead->setInterval(0);
        QObject::connect(idleRead, &QTimer::timeout, q, [this] { readInIdle(); });
    }
    idleRead->start();
}

void Dataset::Impl::readInIdle() noexcept
{
    try {
        readTo(-1, kIdlePartNs);
    } catch (...) {
        if (const auto& handler = fetchErrorHandler())
            handler(std::current_exception());
        else
            fetchError = std::current_exception();
    }
}

void Dataset::setFirstRows(int firstRows)
{
    d->firstRows = std::max(firstRows, 0);
}

int Dataset::firstRows() const
{
    return d->firstRows;
}

bool Dataset::isFetching() const
{
    return d->pending != nullptr;
}

int Dataset::rowsRead() const
{
    return d->count();
}

void Dataset::fetchAll()
{
    d->finishFetch();
}

void Dataset::setFetchErrorHandler(std::function<void(std::exception_ptr)> handler)
{
    fetchErrorHandler() = std::move(handler);
}

void Dataset::setWaitNotifier(WaitNotifier notifier)
{
    waitNotifier() = std::move(notifier);
}

} // namespace rt
