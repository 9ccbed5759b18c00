#pragma once

// Internal: the private state of a dataset, shared by the files that implement it.

#include "runtime/db/Dataset.h"
#include "runtime/db/RowStore.h"
#include "runtime/db/TextRanks.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace rt {

namespace dsdetail {

struct Slot {
    const quint32* data;
    qint64 seq; // position in the query's own order (new rows after the fetched ones)
};

// When rows were read: the connection's change counter and its own write
// count, and the query read. Rows read at a stamp still equal to the
// connection's present one are what is stored.
struct Stamp {
    qlonglong changes = 0;
    qlonglong writes = 0;
    QString sql;
    bool operator==(const Stamp&) const = default;
};

// A run whose rest is still to be read: its statement, stepped past the rows
// read, and the count of all its rows.
struct Pending {
    std::unique_ptr<Statement> statement;
    bool onRow = true; // the statement stands on a row not read yet
    int total = 0;
    std::optional<Stamp> stamp; // the rows are the whole list read at this stamp
    int keyColumn = -1;
    bool byKeyUsable = true;
    std::vector<int> columnsRead; // the columns the statement reads, by number (empty: all)
    std::vector<Statement::Cell> read;
    std::vector<rows::Cell> readCells; // as read, before they take their columns' places
    std::vector<rows::Cell> cells;
};

// What a run of the query produced, not yet shown.
struct Fetched {
    QStringList names;
    QStringList declTypes;
    rows::Arena arena;
    std::vector<Slot> rows;
    qint64 nextSeq = 0;
    // For an order by one column of texts and NULLs: each row's entry in the
    // table of texts (kNoText for NULL), looked up while the row was read.
    std::vector<quint32> textEntries;
    bool textEntriesComplete = false;
    // Rows that came back unchanged share the block held for them before
    // (in the dataset's arena) instead of a copy: for each row the chunk of
    // that arena it lies in (kNewBlock for a block of this run's own), and
    // the words of each chunk the rows use.
    size_t reused = 0;
    std::vector<quint32> heldChunk;
    std::vector<size_t> liveWords;
    // The blocks of this run by their whole-number key (empty when the keys
    // do not suit a direct table).
    std::vector<const quint32*> byKey;
    bool byKeyUsable = true;
    // By key as byKey, while textEntriesComplete: each row's text entry
    // (kNoText for NULL) in the column ordered by, entryColumn.
    std::vector<quint32> entryByKey;
    int entryColumn = -1;
    // The rest, when the run was left to be read in parts.
    std::unique_ptr<Pending> rest;
};

constexpr quint32 kNewBlock = quint32(-1);

// The rows a run of the query may share blocks with: the ones shown, or the
// whole list kept while a filter narrows it.
struct HeldRows {
    const rows::Arena& arena;
    const std::vector<const quint32*>& byKey;
    const std::vector<quint32>& entryByKey;
    int entryColumn;
    const QStringList& names;
    bool share;   // false: the run shares nothing
    bool keepAll; // they stay held after the run: every row read again unchanged is shared
};

bool sameOrder(const QList<OrderColumn>& a, const QList<OrderColumn>& b);

// A query's row as cells; returns their payload size.
qsizetype toCells(const Statement::Cell* read, rows::Cell* cells, int count);
// The same for a query that reads the columns at (by number) of a row of
// cells: read goes through readCells (as many as at) into their places.
qsizetype toCellsAt(const Statement::Cell* read, rows::Cell* cells, const std::vector<int>& at,
                    std::vector<rows::Cell>& readCells);

constexpr quint32 kNoText = quint32(-1);

} // namespace dsdetail

struct Dataset::Impl {
    using Cell = rows::Cell;
    using Slot = dsdetail::Slot;
    using Fetched = dsdetail::Fetched;

    explicit Impl(Dataset* owner) : q(owner) { arena.setPool(&pool); }

    Dataset* q;

    // Columns of the query.
    QStringList names;
    QStringList declTypes;
    QHash<QString, int> index;
    std::vector<int> orderColumns; // column numbers of order_
    dsdetail::TextRanks ranks;     // collation ranks of the texts ordered by
    // The blocks of the last run by their whole-number key: a row the next
    // run reads again unchanged shares its block. Every pointer is into a
    // chunk of the arena (compaction clears those into chunks it frees).
    std::vector<const quint32*> byKey;
    // The text entry of each of those blocks in the column the last run was
    // ordered by (entryColumn, -1 for none), in ranks; kNoText for none.
    std::vector<quint32> entryByKey;
    int entryColumn = -1;

    // Rows in display order; chunks freed by this dataset's arenas are kept
    // in pool for the next run (before arena: it outlives every arena).
    rows::ChunkPool pool;
    rows::Arena arena;
    std::vector<Slot> rows;
    qint64 nextSeq = 0;

    // The whole list (the query without a filter) is kept while a filter
    // narrows it: going back to it shows those rows again, without a new
    // read, as long as nothing was stored since, by another program or
    // through this connection (wholeStamp). The narrowed rows share its
    // blocks, so it costs little more than the list shown; once it is no
    // longer what is stored, the next run shares what is unchanged and its
    // blocks become the dataset's own. Only a dataset without a master keeps
    // one.
    std::unique_ptr<Fetched> whole; // its rows in wholeOrder
    QList<OrderColumn> wholeOrder;
    dsdetail::Stamp wholeStamp;
    std::optional<dsdetail::Stamp> shownStamp; // the rows shown are the whole list, read at this stamp

    // Reading by some columns (DatasetColumns.cpp): the columns named, and
    // the statement that reads a row's columns by its key.
    QStringList bulk;
    std::unique_ptr<Statement> byKeyRead;
    bool keyOrder = false; // setKeyOrder

    // Reading in parts (DatasetFetch.cpp): the rest of the last run.
    int firstRows = 0;
    std::unique_ptr<dsdetail::Pending> pending;
    QTimer* idleRead = nullptr;
    std::exception_ptr fetchError; // of an idle read, for the next operation that reads the rest

    // The pending row.
    const quint32* original = nullptr; // edit: the row as it was fetched or last posted
    std::vector<bool> changed;         // edit: columns set since edit()
    int returnRow = -1;                // insert: the row that was current before append()
    int inNewRecord = 0;               // values set now are defaults, not user changes

    // Master-detail.
    QString masterColumn;
    QString detailColumn;
    QPointer<Dataset> masterDataset;
    QVariant linkValue; // master value the rows were read for
    QList<QPointer<Dataset>> details;

    // Record handlers (setNewRecordHandler, setAfterPostHandler).
    std::function<void()> newRecordHandler;
    std::function<void()> afterPostHandler;
    std::function<void()> beforeWriteHandler;
    std::function<QString()> subjectHandler;
    RowWriteObserver* writeObserver = nullptr;
    QHash<QString, QString> labels;

    int count() const { return int(rows.size()); }
    // The rows of the run, read or not.
    int total() const { return pending ? pending->total : count(); }
    int columns() const { return int(names.size()); }

    Cell cellAt(int row, int column) const { return rows::cell(rows[size_t(row)].data, columns(), column); }
    int columnOrThrow(const QString& column) const;

    bool hasLink() const { return q->master_ && !detailColumn.isEmpty(); }

    // Running the query (Dataset.cpp). Rows past deferAfter (0: none) are
    // left in pending (once the row of keepKey is read).
    // ordered: with the key order on a server (keyOrderClause).
    QString composedSql(bool ordered = true) const;
    QString keyOrderClause() const;
    std::unique_ptr<Fetched> fetch(const dsdetail::HeldRows& held, int deferAfter = 0,
                                   const QVariant& keepKey = {});
    // Leaves the rest of a run's rows, the statement standing on the first
    // of them, to be read later; counts them all.
    // counted: the count taken before the statement ran (none: counted now).
    // columnsRead: the columns st reads (empty: all).
    void leaveRest(Statement& st, Fetched& f, std::optional<int> counted,
                   const std::vector<int>& columnsRead);
    int countRun() const;
    void noteTextEntry(Fetched& f, const dsdetail::HeldRows& held, const Cell& text, bool same, qint64 key);
    // The stamp the rows read now would have; none for a detail dataset, nor
    // while another program is writing (rows read then cannot be vouched for).
    std::optional<dsdetail::Stamp> stampNow() const;
    // The whole list kept again, to be shown: its rows in a new run, its
    // arena still in whole.
    std::unique_ptr<Fetched> wholeAgain();
    // Puts the rows shown (the whole list) aside as whole.
    void keepShownAsWhole();
    int findKey(const std::vector<Slot>& in, int columnCount, int keyColumn, const QVariant& key) const;
    // Returns the first error of the details that followed the new rows.
    [[nodiscard]] std::exception_ptr run(const QVariant& keepKey = {});
    void compactRows(const std::vector<quint32>& heldChunk, const std::vector<size_t>& liveWords);

    // Reading the rest (DatasetFetch.cpp). readTo reads until row is read
    // (-1: every row) or budgetNs has passed (0: no limit); true once every
    // row is read. An error ends the reading, the rows read staying. inView:
    // a view asked for the row (the views are reset later, not at once).
    bool readTo(int row, qint64 budgetNs = 0, bool inView = false, Progress* progress = nullptr);
    void finishFetch();
    // Tells the wait notifier when reading to row (-1: every row) is more
    // than a first part's worth; what it gives shows the wait.
    std::unique_ptr<Progress> noteWait(int row, bool inView) const;
    // For a reader that cannot raise (a view asking for a row): an error
    // goes to the handler, or is kept for the next operation.
    void readToQuietly(int row) noexcept;
    // Ends the reading; resets the views when the rows read are not the
    // count they were told (later, from the event loop, when inView).
    void endFetch(bool complete, bool inView = false);
    void startIdleRead();
    void readInIdle() noexcept;
    void dropPending();

    // Reading by some columns (DatasetColumns.cpp). The columns a run of a
    // query of these columns reads with its rows, by number (empty: all).
    std::vector<int> columnsToRead(const QStringList& columnNames) const;
    // The query that reads those columns of the composed query's rows.
    static QString readingSql(const QString& sql, const QStringList& columnNames, const std::vector<int>& at);
    // Reads the columns not read of a row by its key into a new block in
    // into; false when it had none to read or is no longer stored.
    bool completeRow(Slot& row, rows::Arena& into);
    // The same for the row shown at row (its views told when another program
    // changed the values they show).
    void completeShownRow(int row);
    // The same for every row of in, in one pass over the query.
    void completeRows(std::vector<Slot>& in, rows::Arena& into);
    // Whether a row of in has one of the columns not read.
    static bool anyDeferred(const std::vector<Slot>& in, const std::vector<int>& columns);

    // Client-side order (DatasetOrder.cpp).
    static std::vector<int> resolveOrder(const QList<OrderColumn>& order, const QStringList& names);
    // keyColumn (or -1) helps find the texts of rows seen before.
    // textEntries, when not null, holds each row's text entry (as Fetched).
    void sortRows(std::vector<Slot>& rows, int columnCount, const QList<OrderColumn>& order,
                  const std::vector<int>& columns, int keyColumn,
                  std::vector<quint32>* textEntries = nullptr);
    bool sortByTextRanks(std::vector<Slot>& rows, int columnCount, int column, bool descending, int keyColumn,
                         std::vector<quint32>* textEntries);

    // Navigation and finding rows (DatasetNavigation.cpp).
    void moveCurrent(int target, bool bof, bool eof);
    bool matches(const Cell& c, const QVariant& value, LocateOptions options, const QString& needle) const;
    int find(int column, const QVariant& value, LocateOptions options) const;

    // The pending row and writing it back (DatasetEdit.cpp).
    QString writeTable() const;
    int keyIndexOrThrow() const;
    void settle();
    void endEdit();
    void dropNewRow();
    void writeCell(int column, const QVariant& value);
    // Replaces cells of a block (columns by number) in a new block.
    const quint32* withCells(const quint32* block, const QList<QPair<int, QVariant>>& cells);

    // Guarded writing (DatasetConflict.cpp).
    // The UPDATE of the changed columns guarded by the values read; raises
    // RowConflictError when another program was first.
    void updateGuarded(const QList<int>& cols, const QVariant& keyValue);
    QVariantList rowValues(const quint32* block) const;
    void tellObserver(RowWrite::Kind kind, const QVariant& key, const quint32* before, const quint32* after,
                      QList<int> written);
    [[noreturn]] void deletedMeanwhile(bool inDelete = false);
    QString subject() const;

    // Master-detail (DatasetMaster.cpp).
    QVariant masterValue() const;
    void prepareDetails();
    void detachMasterDataset();
    // Stops following the master source and its dataset (the source's list
    // of followers no longer names this dataset).
    void leaveMasterSource();
    void attachMasterDataset();
    void followMaster(bool force);
    // Brings the open details up to date with this dataset's current row (a
    // forced update re-reads them even when the link value is the same). Every
    // detail is tried; the first error is kept in error for the caller to
    // raise once its own operation is complete.
    void updateDetails(std::exception_ptr& error, bool force) noexcept;
    // Runs a record handler, keeping its error like updateDetails.
    static void runHandler(const std::function<void()>& handler, std::exception_ptr& error) noexcept;
    // Brings the details that follow a data source up to date with its
    // dataset (attaching them to it first when the source's dataset changed);
    // returns their first error. Takes a copy of the list: a detail's
    // re-query may change the source's followers.
    static std::exception_ptr followSource(QList<QPointer<Dataset>> followers, bool attach) noexcept;
};

// Runs one step of an operation that tries every step: the step's error is
// kept in error unless an earlier one is kept there already.
template <typename Step> void keepFirstError(std::exception_ptr& error, Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
}

// Raises the error an operation kept for its end, if any.
inline void raise(const std::exception_ptr& error)
{
    if (error)
        std::rethrow_exception(error);
}

} // namespace rt
