#pragma once

#include "runtime/core/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

// A value as SQLite stores it: null (invalid QVariant), integer (qlonglong),
// real (double), text (QString) or blob (QByteArray).
enum class StorageClass { Null, Integer, Real, Text, Blob };
StorageClass storageClass(const QVariant& v);

class Connection;

// Whether an engine error code says another program held the lock past the wait.
bool isBusyError(int code);

// One prepared statement (RAII). Parameters are numbered from 1, columns from 0.
class Statement {
public:
    Statement(Connection& db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by storage class: null, qlonglong/int/bool, double, QString, QByteArray.
    // A QDate binds as text yyyy-mm-dd, a QDateTime as yyyy-mm-dd hh:mm:ss.
    Statement& bind(int index, const QVariant& value);
    // Steps once: true while a row is available, false when done. Throws DbError.
    bool step();
    void reset();
    // Runs to completion (for statements without rows).
    void exec();

    int columnCount() const;
    QString columnName(int column) const;
    // The declared type of a result column, empty for expressions.
    QString columnDeclType(int column) const;
    StorageClass columnClass(int column) const;
    QVariant value(int column) const;
    qlonglong int64(int column) const;
    double real(int column) const;
    QString text(int column) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    [[noreturn]] void fail(int rc) const;
    Connection* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One database connection (RAII), used from one thread only.
class Connection {
public:
    struct Options {
        bool create = false; // create a missing file (only the administrator's tool does)
        bool sharedCache = false;
        // How long a statement waits quietly for a lock another program
        // holds; then, up to busyRetryMs from the start of the wait (when
        // longer), it goes on waiting and tells the busy notifier, so the
        // user sees the program is waiting and not hung.
        int busyTimeoutMs = 0;
        int busyRetryMs = 0;
        bool readUncommitted = false;
        bool readOnly = false; // nothing can be written through the connection
    };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens read-write. Without Options::create a missing file is an error and
    // the file is never changed by the attempt. The file is read once to make
    // sure it is a database (0-byte files are refused too). Throws DbError.
    void open(const QString& path, const Options& options);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString path() const { return path_; }

    void exec(const QString& sql);
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    qlonglong lastInsertRowId() const;
    int changes() const;
    bool tableExists(const QString& name);
    // Whether a transaction is open on the connection.
    bool inTransaction() const;
    // A number that changes whenever another connection has committed a
    // change to the database since the last call (this connection's own
    // commits leave it), cheap enough to ask a few times a second. It does
    // not wait for a lock: while another program writes, DbError (busy).
    qlonglong changeCounter();

    // Told once per statement that has waited past busyTimeoutMs for
    // another program's lock (the windows show a busy cursor).
    static void setBusyNotifier(std::function<void()> notifier);

    // Whether the database can be written through this connection. Not when
    // it was opened read-only, nor when the file cannot be written (the
    // engine then opens it read-only by itself), nor when its folder takes no
    // new file (every write needs a journal beside the database). Found out
    // by a write transaction that changes one page and is rolled back, which
    // leaves the file as it was; a database that another connection is
    // writing just now, or a transaction of this one, counts as writable.
    bool isWritable();

    // Registers a deterministic scalar function of one argument working on text.
    using TextFunction = std::function<QVariant(const QVariant&)>;
    void registerFunction(const QString& name, TextFunction fn);
    // The same for a function called on every row of large tables: it reads
    // the argument as UTF-8 bytes (NULL as empty) and appends its result to
    // out, which comes empty; no conversion on the way in or out.
    using Utf8Function = void (*)(QByteArrayView text, QByteArray& out);
    void registerFunction(const QString& name, Utf8Function fn);

    static QString libraryVersion();

    sqlite3* handle() const { return db_; }
    QString lastError() const;

private:
    static int onBusy(void* self, int count);
    sqlite3* db_ = nullptr;
    QString path_;
    int busyTimeoutMs_ = 0;
    int busyRetryMs_ = 0;
    qint64 busySince_ = 0; // when the current wait began (ms of a monotonic clock)
    bool busyNotified_ = false;
    bool noWait_ = false;
    std::unique_ptr<Statement> versionQuery_;
};

// Begins a transaction and rolls it back unless commit() was called. A
// transaction for writing takes the write lock at once, so what it reads
// before it writes (a maximum to number after) stays true until its commit:
// another program waits for it instead of reading the same maximum.
class Transaction {
public:
    enum Kind { Deferred, Write };
    explicit Transaction(Connection& db, Kind kind = Deferred);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& db_;
    bool done_ = false;
};

} // namespace rt
