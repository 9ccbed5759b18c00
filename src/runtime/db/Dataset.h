#pragma once

#include "runtime/core/Progress.h"
#include "runtime/db/RowConflict.h"
#include "runtime/db/RowWrite.h"
#include "runtime/sqlite/Sqlite.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>

namespace rt {

class DataSource;

enum class DatasetState { Inactive, Browse, Edit, Insert };

// One column of a client-side order.
struct OrderColumn {
    QString column;
    bool descending = false;
};

// A dataset: the rows of one query held in memory, with a current row, an SQL
// filter, a client-side order and the record states browse / edit / insert.
//
// Values keep their SQLite storage class: an invalid QVariant is NULL, then
// qlonglong, double, QString, QByteArray. Writes go to the table named in the
// query's FROM clause, keyed by the key column (default "id"), always through
// bound parameters; a posted or deleted row is stored at once.
//
// Several programs may share the database: a post stores only the columns
// changed since edit(), and only where they still hold the values this
// dataset read; a delete only where the row is still there. When another
// program was first, nothing is stored and post() or deleteRecord() raises
// RowConflictError, the row staying pending; keepMine(), takeStored() or
// saveAsNew() settle it before the next post(). A column another program
// changed to the very value this one stores is no conflict.
//
// Row rules: append() and moving to another row first post a pending changed
// row and drop a pending unchanged new one. A new row is added at the end of
// the rows held and stays there after it is posted, until the next run.
//
// Every operation that fails raises DbError with the engine's message and
// leaves the dataset in the state it had before the failing step.
class Dataset : public QObject {
    Q_OBJECT
public:
    Dataset(Connection& connection, QString sql, QObject* parent = nullptr);
    ~Dataset() override;

    Connection& connection() const { return *connection_; }

    // The query. Replacing it while open runs the new query at once.
    void setSql(const QString& sql);
    QString sql() const { return sql_; }
    // The table rows are written to (parsed from the query's FROM clause).
    QString tableName() const;
    void setKeyColumn(const QString& column) { keyColumn_ = column; }
    QString keyColumn() const { return keyColumn_; }

    // SQL filter: the trimmed text becomes the WHERE clause of the query and an
    // open dataset runs again, keeping its order. The same text again does
    // nothing. When the new run fails, the previous text is restored, the rows
    // of the previous condition are shown again, and the error is raised.
    // (A run replaces the rows only once it has read all of them, so a failed
    // run leaves the previous rows in place.) Text after the first statement
    // is refused, not ignored.
    void setFilter(const QString& condition);
    QString filter() const { return filter_; }

    // Client-side order, applied to the rows held without a new query; stays
    // in force across runs. Text form: "col [ASC|DESC], col2 [ASC|DESC]".
    // NULLs come first ascending; text compares by Russian collation ignoring
    // case; numbers numerically. An empty order keeps the query's order.
    void setOrder(const QList<OrderColumn>& order);
    void setOrder(const QString& orderText);
    QList<OrderColumn> order() const { return order_; }
    QString orderText() const;

    // Opening while the connection is closed is an error (DbError).
    void open();
    // Closing drops a pending row's changes: post first to keep them.
    void close();
    bool isOpen() const { return state_ != DatasetState::Inactive; }
    // Runs the query again (keeping filter and order); the current row stays on
    // the same key when that row is still there, else on the first row.
    void refresh();

    // Reading a large list in parts. A run without a filter, a master and a
    // client-side order that gives more than firstRows rows shows those and
    // the count of all of them at once, and reads the rest in the event
    // loop's idle time: a view shows the whole list from the start. (A
    // filter's count would cost another pass over the table: a run with one
    // reads all its rows.) A row not read yet is read when asked
    // for (value, moveTo, next); an operation that needs every row (order,
    // locate, lookup, last, edit, append, delete) reads the rest first. The
    // rows are the ones a single run would have read; should the count have
    // changed meanwhile (another program between the count and the read),
    // the views are reset to the rows read. 0, the default: a run reads all
    // its rows before it shows them.
    void setFirstRows(int firstRows);
    int firstRows() const;
    // Rows of the last run are still to be read.
    bool isFetching() const;
    // How many rows of the last run have been read (recordCount() once read).
    int rowsRead() const;
    // Reads the rest now.
    void fetchAll();
    // Where an error of reading the rest in idle time goes (the program's
    // general error display); the rows read stay and the views show them.
    // Without one, the error is raised by the next operation that reads the
    // rest (fetchAll() included).
    static void setFetchErrorHandler(std::function<void(std::exception_ptr)> handler);
    // Told before more than a first part's worth of the rest is read while
    // the user waits (a row far down asked for, an operation that needs every
    // row): it gives what shows the wait (the program's busy cursor, and
    // past half a second the rows read of how many), told as the rows come
    // and gone once they are read; null for nothing more to show. inView: a
    // view asked for the row while it paints, where no window may open.
    using WaitNotifier = std::function<std::unique_ptr<Progress>(bool inView)>;
    static void setWaitNotifier(WaitNotifier notifier);

    // Reading a wide list by some of its columns: a run reads with its rows
    // only these columns, the key column and the columns ordered by; a row's
    // other columns are read by its key, all of them at once, the first time
    // one of them is asked for, and kept with the row from then on.
    // columnNames() still names every column of the query. An operation on
    // a column not read (an order, locate, lookup) reads the other columns of
    // every row held first, in one pass, as readDeferredColumns() does for a
    // walk over many rows that reads them. A row another program deleted
    // meanwhile reads NULL in the columns not read. Empty (the default):
    // every column is read with the rows. Takes effect at the next run.
    void setBulkColumns(const QStringList& columns);
    QStringList bulkColumns() const;
    // Reads the columns not read yet of every row held (the rest of the run
    // first), in one pass over the query.
    void readDeferredColumns();
    // Runs of a query of one table (no WHERE, order or grouping of its own)
    // give their rows in key order: on a server a table is otherwise read in
    // its storage order, where a row changed comes last (a file's table
    // gives key order by itself). Off by default. Takes effect at the next
    // run.
    void setKeyOrder(bool on);

    // Columns of the query (known once opened).
    int columnCount() const;
    QStringList columnNames() const;
    int columnIndex(const QString& column) const; // -1 when absent
    // The declared type of a column (empty for expressions).
    QString columnDeclType(int column) const;

    // Navigation. Rows are numbered 0..recordCount()-1 in display order; the
    // current row is -1 only when there are no rows.
    int recordCount() const;
    int currentRow() const { return current_; }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int row);

    enum LocateOption { NoOption = 0, CaseInsensitive = 1, PartialKey = 2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    // Finds the first row (in display order) whose column equals the value
    // (PartialKey: text contains it, anywhere); makes it current. False: no move.
    bool locate(const QString& column, const QVariant& value, LocateOptions options = NoOption);
    // The resultColumn of the first row whose keyColumn equals keyValue; the
    // current row does not move. Invalid when none.
    QVariant lookup(const QString& keyColumn, const QVariant& keyValue, const QString& resultColumn) const;

    // Values of the current row (invalid when there is no row or no column).
    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    QVariant value(int row, int column) const;
    // Writes through: puts the current row into edit state (unless inserting)
    // and sets the column at once. QDate becomes "yyyy-MM-dd" text.
    void setValue(const QString& column, const QVariant& value);
    void setValue(int column, const QVariant& value);

    DatasetState state() const { return state_; }
    bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    // True when a pending row (edit or insert) has a changed column.
    bool isModified() const { return modified_; }
    // Editing an empty dataset appends a new row instead.
    void edit();
    // Appends a new row at the end and makes it current (state Insert); runs
    // the new-record handler and emits newRecord() (and a detail takes its
    // link column) before returning.
    // Values set by newRecord() handlers and the link value are defaults, not
    // changes: a new row holding only them is dropped when the user moves on,
    // though an explicit post() stores it. A detail appends only under a
    // master row that has its link value (raises Error otherwise).
    void append();
    // Stores the pending row: UPDATE of the changed columns, or INSERT after
    // which the key column holds the new key. Runs the after-post handler and
    // emits afterPost().
    void post();
    // Drops the pending changes (a new row disappears).
    void cancel();
    // Deletes the current row from the table (a pending new row is just dropped).
    void deleteRecord();

    // Settling a RowConflictError of the pending row, before posting again:
    // keepMine() stores this program's values over the others' at the next
    // post; takeStored() puts the stored values into the row in place of
    // this program's changes of those columns (its other changes stay
    // pending); saveAsNew() makes a row deleted meanwhile a new row with all
    // its values, its key included, which the next post inserts.
    void keepMine(const RowConflictError& conflict);
    void takeStored(const RowConflictError& conflict);
    void saveAsNew();
    // Whether the pending row changes the column: set since edit(), or not
    // empty in a new row.
    bool isColumnChanged(const QString& column) const;
    // Reads the current row again from the table (not while it is pending),
    // its details too. False, and nothing changes, when the row is no longer
    // stored.
    bool rereadCurrentRow();

    // The label of a column for the user (messages about a row name its
    // columns by it); the column's name until one is set.
    void setColumnLabel(const QString& column, const QString& label);
    QString columnLabel(const QString& column) const;
    // Says for the user which row is current (a conflict names it).
    void setRowSubjectHandler(std::function<QString()> handler);

    // Master-detail: only rows whose detailColumn equals the master's current
    // masterColumn are held; re-read whenever the master's current row changes
    // while the master's data source is enabled. A new row takes the link value.
    void setMasterSource(DataSource* master, const QString& masterColumn, const QString& detailColumn);
    // The open details are brought up to date by the operation that moved or
    // changed this dataset's current row (not through its signals): an error
    // of a detail's re-query is raised by that operation once it is complete.

    // Record handlers, run by the operation itself (before the signal of the
    // same name): an error they raise is raised by append() or post() once the
    // new row is in place or the row is stored.
    void setNewRecordHandler(std::function<void()> handler);
    void setAfterPostHandler(std::function<void()> handler);
    // Runs at each post before the row is written, inside a transaction
    // that holds the write lock until the row is stored (another program
    // waits meanwhile); it may still set values of the row.
    void setBeforeWriteHandler(std::function<void()> handler);
    // Told of each row post() and deleteRecord() write (RowWrite.h); the
    // write and what the observer stores then share one transaction. Not
    // owned; nullptr for none.
    void setWriteObserver(RowWriteObserver* observer);

Q_SIGNALS:
    // Whole content replaced (open, close, run, order): views reset.
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    // A value of a row changed (setValue, cancel, post reading back the key).
    void rowChanged(int row);
    // The current row moved (including after open and after a reset).
    void afterScroll();
    void stateChanged(rt::DatasetState state);
    void newRecord();
    void afterPost();
    void afterDelete();

private:
    friend class DataSource;
    struct Impl;
    std::unique_ptr<Impl> d;
    Connection* connection_;
    QString sql_;
    QString filter_;
    QString keyColumn_ = QStringLiteral("id");
    QList<OrderColumn> order_;
    QPointer<DataSource> master_;
    DatasetState state_ = DatasetState::Inactive;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Dataset::LocateOptions)

// Reads a value as a whole number the way the program computes with it:
// NULL and non-numbers are 0.
qlonglong asInt(const QVariant& v);
double asDouble(const QVariant& v);
// NULL is the empty text.
QString asText(const QVariant& v);

// The link between a dataset and the controls bound to it. Disabling it makes
// bound controls and detail datasets stop following the dataset; enabling it
// again brings them up to date. setDataset() and setEnabled(true) raise the
// first error of the details' re-query, after the signal has gone out.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(Dataset* dataset = nullptr, QObject* parent = nullptr);
    Dataset* dataset() const { return dataset_; }
    void setDataset(Dataset* dataset);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

Q_SIGNALS:
    void datasetChanged();
    // Emitted when the source is enabled again: followers refresh fully.
    void enabledChanged(bool enabled);

private:
    friend class Dataset;
    QPointer<Dataset> dataset_;
    bool enabled_ = true;
    QList<QPointer<Dataset>> followers_; // details whose master is this source
};

// Disables a data source for a scope (reports walking the list). Enabling it
// again at the end of the scope re-reads the details; their error is raised
// from here, unless the scope is already being left by another error (which
// is then the one reported).
class DisabledSource {
public:
    explicit DisabledSource(DataSource& s)
        : s_(s), was_(s.isEnabled()), unwinding_(std::uncaught_exceptions())
    {
        s_.setEnabled(false);
    }
    ~DisabledSource() noexcept(false)
    {
        if (std::uncaught_exceptions() == unwinding_) {
            s_.setEnabled(was_);
            return;
        }
        try {
            s_.setEnabled(was_);
        } catch (...) {
            // The error already in flight is the one reported.
        }
    }
    DisabledSource(const DisabledSource&) = delete;
    DisabledSource& operator=(const DisabledSource&) = delete;

private:
    DataSource& s_;
    bool was_;
    int unwinding_;
};

} // namespace rt
