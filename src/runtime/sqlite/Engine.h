#pragma once

// The engines behind rt::Connection and rt::Statement: one for a database
// file (SQLite), one for a database server (PostgreSQL through libpq). Only
// the facade in Sqlite.cpp and the two engine units include this header.

#include "runtime/sqlite/Sqlite.h"

#include <QByteArrayView>
#include <QStringList>

#include <memory>

namespace rt::engine {

// One prepared statement of an engine. Parameters are numbered from 1,
// columns from 0.
class StatementEngine {
public:
    virtual ~StatementEngine() = default;
    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString columnDeclType(int column) const = 0;
    virtual StorageClass columnClass(int column) const = 0;
    virtual qlonglong int64(int column) const = 0;
    virtual double real(int column) const = 0;
    // The UTF-8 text or the bytes of a blob, valid until the next step.
    virtual QByteArrayView bytes(int column) const = 0;
    // Every column of the current row at once (one call a row for a dataset).
    virtual void readRow(Statement::Cell* cells, int count) const = 0;
    virtual bool readsOnly() const = 0;
    virtual bool hasTrailingText() const = 0;
    virtual void* handle() const { return nullptr; }
};

// Rows streamed into one table (rt::RowStream): a server's COPY.
class RowStreamEngine {
public:
    virtual ~RowStreamEngine() = default;
    virtual void add(const QVariant* values, int count) = 0;
    virtual qlonglong finish() = 0;
    virtual qlonglong failedRow() const = 0;
};

// One connection of an engine.
class ConnectionEngine {
public:
    virtual ~ConnectionEngine() = default;
    virtual std::unique_ptr<StatementEngine> prepare(const QString& sql) = 0;
    // A stream of rows into table; null where the engine has none (the
    // facade then inserts each row with a prepared statement).
    virtual std::unique_ptr<RowStreamEngine> streamRows(const QString& table, const QStringList& columns)
    {
        Q_UNUSED(table);
        Q_UNUSED(columns);
        return nullptr;
    }
    virtual void exec(const QString& sql) = 0;
    virtual qlonglong lastInsertRowId() = 0;
    virtual int changes() const = 0;
    virtual QStringList tableNames() = 0;
    virtual bool tableExists(const QString& name) = 0;
    virtual QStringList primaryKey(const QString& table) = 0;
    virtual qlonglong highestKeyEver(const QString& table, const QString& keyColumn) = 0;
    virtual void setHighestKey(const QString& table, const QString& keyColumn, qlonglong key) = 0;
    virtual bool hasKeyBook() = 0;
    // The query of Connection::keyBook.
    virtual QString keyBookQuery() const = 0;
    virtual void registerFunction(const QString& name, Connection::TextFunction fn) = 0;
    virtual void registerFunction(const QString& name, Connection::Utf8Function fn) = 0;
    virtual bool inTransaction() const = 0;
    virtual bool isWritable() = 0;
    virtual qlonglong changeCounter() = 0;
    // Begins a transaction; one for writing holds the database's write lock
    // (waiting for it as a busy statement waits) until it ends.
    virtual void begin(Transaction::Kind kind) = 0;
    virtual Connection::ScriptStatement compileScriptStatement(const char* text) = 0;
    virtual qlonglong runScriptStatement() = 0;
    virtual QString lastError() const = 0;
    virtual QString serverVersion() const = 0;
    virtual QString clientVersion() const = 0;
    virtual Connection::Kind kind() const = 0;
    virtual QString columnType(Connection::ColumnType type) const = 0;
    virtual void* handle() const { return nullptr; }
};

// The codes a DbError carries, for either engine: SQLite's primary result
// codes, which the general error display explains.
enum Code {
    Failed = 1,
    Permission = 3,
    Busy = 5,
    Locked = 6,
    NoMemory = 7,
    ReadOnly = 8,
    Full = 13,
    CantOpen = 14,
    Constraint = 19,
    Misuse = 21,
};

std::unique_ptr<ConnectionEngine> openFile(const QString& path, const Connection::Options& options);
std::unique_ptr<ConnectionEngine> openServer(const QString& conninfo,
                                             const Connection::ServerOptions& options);

// The busy notifier of Connection::setBusyNotifier.
std::function<void()>& busyNotifier();

// A text value as either engine binds it (a QDate as yyyy-mm-dd, a QDateTime
// as yyyy-mm-dd hh:mm:ss).
QString boundText(const QVariant& value);

// The SQLite engine's answers that need no connection.
QString sqliteLibraryVersion();
bool sqliteIsKeyword(QByteArrayView word);
bool sqliteIsCompleteScript(const QByteArray& utf8);
QString sqliteKeyBookName();
QString libpqLibraryVersion();

// The placeholders ? and ?N of the program's SQL as the server's $N (outside
// quoted texts, quoted names and comments).
QString numberedPlaceholders(const QString& sql);
// The parameters the server gives a statement: its highest $N outside quoted
// texts, quoted names and comments.
int serverParameterCount(const QString& numberedSql);
QString serverDisplayName(const QString& conninfo);

} // namespace rt::engine
