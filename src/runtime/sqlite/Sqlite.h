#pragma once

#include "runtime/core/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

namespace engine {
class ConnectionEngine;
class RowStreamEngine;
class StatementEngine;
} // namespace engine

// A value as SQLite stores it: null (invalid QVariant), integer (qlonglong),
// real (double), text (QString) or blob (QByteArray).
enum class StorageClass { Null, Integer, Real, Text, Blob };
StorageClass storageClass(const QVariant& v);

class Connection;

// Whether an engine error code says another program held the lock past the wait.
bool isBusyError(int code);

// One prepared statement (RAII). Parameters are numbered from 1, columns from 0.
// Either engine converts its values to the same storage classes.
class Statement {
public:
    // One value of the current row, read in place: the text (UTF-8) or the
    // bytes of a blob stay valid until the next step.
    struct Cell {
        StorageClass type = StorageClass::Null;
        qint64 i = 0;
        double r = 0;
        const char* p = nullptr;
        qsizetype len = 0;
    };

    // Placeholders are written ? or ?N, the same for both engines.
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
    // The UTF-8 text or the bytes of a blob, valid until the next step.
    QByteArrayView bytes(int column) const;
    // Every column of the current row (count = columnCount()).
    void readRow(Cell* cells, int count) const;

    // The statement only reads and gives rows (a query, not a change).
    bool readsOnly() const;
    // Text after the first statement that is more than blanks and comments.
    bool hasTrailingText() const;

    // The file engine's statement, for its own tests; null on a server.
    sqlite3_stmt* handle() const;

private:
    friend class Connection;
    explicit Statement(std::unique_ptr<engine::StatementEngine> e);
    std::unique_ptr<engine::StatementEngine> e_;
    qlonglong* writes_ = nullptr; // the connection's count of writes, for a statement that writes
    qlonglong* runs_ = nullptr;   // the connection's count of runs
    bool started_ = false;        // stepped since it was prepared or reset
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
    // Asks for the password when the server wants one that libpq's own
    // password file or service file did not give: server is the server named
    // without a password, refusal empty at first and the server's reason
    // (in Russian) when it refused the password given last. It is asked
    // until the server takes the password; no answer (std::nullopt) gives up,
    // and the connection fails as with an unreachable server.
    using PasswordFunction =
        std::function<std::optional<QString>(const QString& server, const QString& refusal)>;
    struct ServerOptions {
        PasswordFunction password;
        // As Options: how long a transaction for writing waits quietly for
        // another connection's write lock, and how long in all (0: it fails
        // at once, busy, when another connection holds the lock).
        int busyTimeoutMs = 0;
        int busyRetryMs = 0;
    };
    enum class Kind { File, Server };
    // The pieces of a table's definition that differ between the engines.
    enum class ColumnType {
        AutoKey, // an integer primary key that never gives out a key twice
        Real,    // a double-precision number
    };

    // One statement of a backup script, compiled by the engine and looked at
    // for what it does before it runs.
    struct ScriptStatementKind {
        enum Action { None, Delete, Insert } action = None;
        QString table;
        int writes = 0;           // tables the statement writes
        bool transaction = false; // refused: the statement controls a transaction
        bool refused = false;     // refused: the statement does something else
    };
    struct ScriptStatement {
        ScriptStatementKind kind;
        QString error;        // the engine's message when it does not compile
        int errorOffset = -1; // where the error is in the text, -1 unknown
        qsizetype length = 0; // bytes of the text the statement takes
        bool empty = true;    // nothing but blanks and comments was left
    };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens read-write. Without Options::create a missing file is an error and
    // the file is never changed by the attempt. The file is read once to make
    // sure it is a database (0-byte files are refused too). Throws DbError.
    void open(const QString& path, const Options& options);
    // Opens a database on a server: a libpq connection string or a
    // postgresql:// URI. Throws DbError naming the server (never its password).
    void openServer(const QString& conninfo, const ServerOptions& options);
    void openServer(const QString& conninfo);
    // Opens a file or, for a postgresql:// URI, a server database.
    void openNamed(const QString& name, const Options& options);
    // A name of a database that is a server's (postgresql:// or postgres://).
    static bool namesServer(const QString& name);
    // The server named without its password.
    static QString serverDisplayName(const QString& conninfo);
    void close();
    bool isOpen() const { return e_ != nullptr; }
    // The file, or the server named without its password.
    QString path() const { return path_; }
    Kind kind() const;
    // How the engine declares a column of the type.
    QString columnType(ColumnType type) const;

    void exec(const QString& sql);
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // The key of the row the last INSERT added (the engine's own sequence).
    qlonglong lastInsertRowId() const;
    int changes() const;
    bool tableExists(const QString& name);
    // The tables of the database, by name in byte order (the engine's own
    // bookkeeping tables included).
    QStringList tableNames();
    // The columns of a table's primary key, in their order.
    QStringList primaryKey(const QString& table);
    // The highest key a table has ever given (rows deleted since included
    // where the engine remembers them), 0 for none.
    qlonglong highestKeyEver(const QString& table, const QString& keyColumn);
    // Makes key (or the highest key of the table's rows, when higher) the
    // highest key the table has given, so that its next new row is numbered
    // above both; rows added with their keys given (a copy, a restore) then
    // do not collide with the next new one. Nothing for a table whose keys
    // the engine does not number itself.
    void setHighestKey(const QString& table, const QString& keyColumn, qlonglong key);
    // Whether the engine keeps the highest key each table has given (a file
    // with AUTOINCREMENT keys, a server with identity or serial keys).
    bool hasKeyBook();
    // The highest key each table has given, one row (table name, key) per
    // table that has given one, by table name in byte order.
    Statement keyBook();
    // The name of the file engine's table of the highest keys (a backup
    // script writes the key book of either engine as that table).
    static QString keyBookName();
    // Whether a transaction is open on the connection (false when closed).
    bool inTransaction() const;
    // Compiles the first statement of a NUL-terminated script text (read in
    // place) and says what it does; runScriptStatement runs the statement last
    // compiled and returns the rows it changed.
    ScriptStatement compileScriptStatement(const char* text);
    qlonglong runScriptStatement();
    // A complete script: its last statement ends (for the file engine's rules).
    static bool isCompleteScript(const QByteArray& utf8);
    // A word that needs quoting as a name.
    static bool isKeyword(QByteArrayView word);
    // A number that changes whenever another connection has committed a
    // change to the database since the last call (this connection's own
    // commits leave it on a file), cheap enough to ask a few times a second.
    // It does not wait for a lock: while another program writes, DbError (busy).
    qlonglong changeCounter();
    // A number that moves on with every statement run through this
    // connection that may change the database (a query only reading leaves
    // it); with changeCounter() it tells whether rows read before may still
    // be what is stored.
    qlonglong writeCount() const { return writes_; }
    // How many statements have started to run through this connection (a
    // statement's first step after it was prepared or reset): what an
    // operation costs in queries, for its tests.
    qlonglong statementRuns() const { return runs_; }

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

    // The SQLite library's version.
    static QString libraryVersion();
    // The versions of the engine on the other end and of its client library.
    QString serverVersion() const;
    QString clientVersion() const;

    // The file engine's connection, for its own tests; null on a server.
    sqlite3* handle() const;
    QString lastError() const;
    engine::ConnectionEngine& engine() const;

private:
    friend class Statement;
    friend class RowStream;
    std::unique_ptr<engine::ConnectionEngine> e_;
    QString path_;
    qlonglong writes_ = 0;
    qlonglong runs_ = 0;
};

// Begins a transaction and rolls it back unless commit() was called. A
// transaction for writing takes the write lock at once, so what it reads
// before it writes (a maximum to number after) stays true until its commit:
// another program waits for it instead of reading the same maximum.
class Transaction {
public:
    // Snapshot: a read-only transaction that reads every table as of one
    // moment (a backup, the source of a copy).
    enum Kind { Deferred, Write, Snapshot };
    explicit Transaction(Connection& db, Kind kind = Deferred);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& db_;
    bool done_ = false;
};

// A table's or column's name in double quotes, as either engine reads it.
QString quotedSqlName(const QString& name);

// Rows added to one table as fast as the engine takes many: on a server one
// COPY ... FROM STDIN for them all, the values sent as Statement::bind sends
// them and read by each column's type; on a file a prepared INSERT run for
// each row. The server judges the rows only as they arrive, so a refusal may
// come at any add() or at finish(); failedRow() then names the row where the
// engine says. Nothing else may use the connection until finish(); a stream
// left unfinished drops its rows (on a server the transaction fails).
class RowStream {
public:
    RowStream(Connection& db, const QString& table, const QStringList& columns);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    int columns() const { return columns_; }
    // One row of columns() values, in the order of the columns. Throws DbError.
    void add(const std::vector<QVariant>& row);
    // Ends the stream: the rows added. Throws DbError.
    qlonglong finish();
    // After a DbError: the row refused (from 0, in the order added), -1 when
    // the engine does not say.
    qlonglong failedRow() const;

private:
    std::unique_ptr<engine::RowStreamEngine> e_;
    std::optional<Statement> insert_; // the engine has no stream of its own
    int columns_;
    qlonglong rows_ = 0;
    qlonglong failedRow_ = -1;
};

} // namespace rt
