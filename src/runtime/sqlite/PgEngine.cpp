// The engine for a database on a server: PostgreSQL through libpq. Every call
// of libpq is here. Statements are prepared on the server under names of
// their own, run with their parameters as text (a blob as bytes), and their
// results converted to the storage classes of the file engine. A query's rows
// come one at a time as the server sends them (libpq's single-row mode), so a
// list of a million rows is never held twice; another command on the
// connection while a query is still giving rows first takes the rest of them
// into the query's statement.

#include "runtime/sqlite/Engine.h"
#include "runtime/sqlite/EngineErrors.h"

#include <QRegularExpression>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace rt::engine {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    NumericOid = 1700,
};

StorageClass classOfType(Oid type)
{
    switch (type) {
    case BoolOid:
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
        return StorageClass::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return StorageClass::Real;
    case ByteaOid:
        return StorageClass::Blob;
    default:
        return StorageClass::Text;
    }
}

QString typeName(Oid type)
{
    switch (type) {
    case BoolOid:
        return u"BOOLEAN"_s;
    case ByteaOid:
        return u"BLOB"_s;
    case Int8Oid:
        return u"BIGINT"_s;
    case Int2Oid:
        return u"SMALLINT"_s;
    case Int4Oid:
        return u"INTEGER"_s;
    case Float4Oid:
    case Float8Oid:
        return u"DOUBLE PRECISION"_s;
    case VarcharOid:
        return u"VARCHAR"_s;
    case DateOid:
        return u"DATE"_s;
    case TimestampOid:
        return u"TIMESTAMP"_s;
    case NumericOid:
        return u"NUMERIC"_s;
    default:
        return u"TEXT"_s;
    }
}

// The register's write lock: an advisory lock of the database under a key of
// the program's own ("TALV" in ASCII), held to the end of the transaction.
constexpr const char* TakeWriteLock = "SELECT pg_try_advisory_xact_lock(1413565526)";

// The code a DbError carries for a server's SQLSTATE.
int codeOf(const char* state)
{
    if (!state || std::strlen(state) != 5)
        return Failed;
    const QByteArrayView s(state, 5);
    if (s.startsWith("23"))
        return Constraint;
    if (s == "40001" || s == "40P01" || s == "55P03")
        return Busy;
    if (s.startsWith("08"))
        return CantOpen;
    if (s == "53100")
        return Full;
    if (s.startsWith("53"))
        return NoMemory;
    if (s == "42501")
        return Permission;
    if (s == "25006")
        return ReadOnly;
    return Failed;
}

QString messageOf(PGconn* conn, const PGresult* res)
{
    const char* m = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString text = QString::fromUtf8(m ? m : PQerrorMessage(conn)).trimmed();
    return text.isEmpty() ? u"Ошибка сервера базы данных"_s : text;
}

// A result that is cleared when it goes.
struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* res = nullptr) : r(res) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    void reset(PGresult* res = nullptr)
    {
        PQclear(r);
        r = res;
    }
    ExecStatusType status() const { return PQresultStatus(r); }
};

bool succeeded(const Result& res)
{
    const ExecStatusType s = res.status();
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_EMPTY_QUERY;
}

[[noreturn]] void fail(PGconn* conn, const Result& res)
{
    throw DbError(messageOf(conn, res.r),
                  codeOf(res.r ? PQresultErrorField(res.r, PG_DIAG_SQLSTATE) : nullptr));
}

QByteArray decodeBytea(const char* p, qsizetype len)
{
    if (len >= 2 && p[0] == '\\' && p[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(p + 2, len - 2));
    size_t n = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &n);
    QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(n));
    PQfreemem(raw);
    return out;
}

// The most parameters one command can have: the protocol counts them in 16 bits.
constexpr int kMaxParameters = 65535;
// The most parameters of a statement described before it runs: libpq (of
// PostgreSQL 15) drops the connection when the server's description of the
// parameters, 4 bytes each, is longer than 30,000 bytes.
constexpr int kDescribedParameters = 7000;

// The key of the advisory lock every writing transaction of the program takes.
constexpr qlonglong kWriteLock = 0x54616c76656e; // "Talven"

class PgConnection;

class PgStatement final : public StatementEngine {
public:
    PgStatement(PgConnection& c, const QString& sql);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int index, const QVariant& value) override
    {
        if (index < 1 || index > int(params_.size()))
            throw DbError(u"column index out of range"_s, 25);
        Param& p = params_[size_t(index - 1)];
        p.null = storageClass(value) == StorageClass::Null;
        p.binary = !p.null && storageClass(value) == StorageClass::Blob;
        if (p.null)
            p.data.clear();
        else if (p.binary)
            p.data = value.toByteArray();
        else if (storageClass(value) == StorageClass::Real)
            p.data = QByteArray::number(value.toDouble(), 'g', 17);
        else if (value.typeId() == QMetaType::Bool)
            p.data = value.toBool() ? "1"_ba : "0"_ba;
        else
            p.data = boundText(value).toUtf8();
    }

    bool step() override;

    void reset() override
    {
        discard();
        for (Param& p : params_)
            p = Param{};
    }

    // Takes the rows the server has still to send into the statement, so that
    // the connection is free for another command.
    void settle();

    int columnCount() const override { return PQnfields(describe_.r); }
    QString columnName(int column) const override { return QString::fromUtf8(PQfname(describe_.r, column)); }
    QString columnDeclType(int column) const override
    {
        return PQftable(describe_.r, column) == InvalidOid ? QString()
                                                           : typeName(PQftype(describe_.r, column));
    }
    StorageClass columnClass(int column) const override
    {
        if (isNull(column))
            return StorageClass::Null;
        return classOfType(PQftype(describe_.r, column));
    }
    qlonglong int64(int column) const override
    {
        const char* p = valueAt(column);
        if (PQftype(describe_.r, column) == BoolOid)
            return p[0] == 't' ? 1 : 0;
        if (classOfType(PQftype(describe_.r, column)) == StorageClass::Real)
            return qlonglong(std::strtod(p, nullptr));
        return std::strtoll(p, nullptr, 10);
    }
    double real(int column) const override { return std::strtod(valueAt(column), nullptr); }
    QByteArrayView bytes(int column) const override
    {
        const char* p = valueAt(column);
        const qsizetype n = lengthAt(column);
        if (PQftype(describe_.r, column) == ByteaOid && !isNull(column)) {
            blobs_.resize(size_t(columnCount()));
            QByteArray& b = blobs_[size_t(column)];
            b = decodeBytea(p, n);
            return QByteArrayView(b);
        }
        return QByteArrayView(p, n);
    }

    void readRow(Statement::Cell* cells, int count) const override
    {
        for (int i = 0; i < count; ++i) {
            Statement::Cell& x = cells[i];
            x.type = columnClass(i);
            switch (x.type) {
            case StorageClass::Integer:
                x.i = int64(i);
                break;
            case StorageClass::Real:
                x.r = real(i);
                break;
            case StorageClass::Text:
            case StorageClass::Blob: {
                const QByteArrayView b = bytes(i);
                x.p = b.data();
                x.len = b.size();
                break;
            }
            case StorageClass::Null:
                break;
            }
        }
    }

    bool readsOnly() const override
    {
        // (A statement not yet described is judged by its first word alone.)
        if (describe_.r && columnCount() == 0)
            return false;
        // The first word of the command: a query, not a change.
        qsizetype i = 0;
        while (i < sql_.size() && (sql_[i].isSpace() || sql_[i] == u'('))
            ++i;
        qsizetype j = i;
        while (j < sql_.size() && sql_[j].isLetter())
            ++j;
        const QStringView head = QStringView(sql_).mid(i, j - i);
        return head.compare(u"SELECT"_s, Qt::CaseInsensitive) == 0 ||
               head.compare(u"WITH"_s, Qt::CaseInsensitive) == 0 ||
               head.compare(u"VALUES"_s, Qt::CaseInsensitive) == 0;
    }
    // The server prepares one command only: more are refused when prepared.
    bool hasTrailingText() const override { return false; }

private:
    struct Param {
        QByteArray data;
        bool null = true;
        bool binary = false;
    };

    void run();
    // The next row the server sends, null at the end.
    PGresult* receive();

    // The value of a column of the current row: of the server's result, or
    // of the rows settle() took.
    bool isNull(int column) const
    {
        return fromTaken_ ? taken_.at[size_t(base_ + column)] < 0 : PQgetisnull(result_.r, row_, column);
    }
    const char* valueAt(int column) const
    {
        if (!fromTaken_)
            return PQgetvalue(result_.r, row_, column);
        const qsizetype at = taken_.at[size_t(base_ + column)];
        return at < 0 ? "" : taken_.bytes.constData() + at;
    }
    qsizetype lengthAt(int column) const
    {
        return fromTaken_ ? taken_.length[size_t(base_ + column)] : PQgetlength(result_.r, row_, column);
    }
    // Drops the result and every row still to come.
    void discard();
    // A statement of too many parameters to describe before it runs takes
    // its columns from its first result.
    void describeBy(const PGresult* res)
    {
        if (!describe_.r && res)
            describe_.reset(PQcopyResult(res, PG_COPYRES_ATTRS));
    }

    PgConnection& c_;
    QString sql_;
    QByteArray name_;
    Result describe_;
    Result result_;
    int row_ = -1;
    bool started_ = false;
    bool whole_ = false;       // result_ holds all the rows (a change)
    bool streaming_ = false;   // the server is still sending this query's rows
    std::exception_ptr error_; // the failure met after the rows settle() took
    // The rows settle() took before they were stepped to, in one block: each
    // value's bytes (and a NUL), its place (-1 for NULL) and length.
    struct Taken {
        QByteArray bytes;
        std::vector<qsizetype> at;
        std::vector<qsizetype> length;
        size_t rows = 0;
        size_t next = 0;
    } taken_;
    bool fromTaken_ = false; // the current row is one of them
    qsizetype base_ = 0;     // its first value in at and length
    std::vector<Param> params_;
    mutable std::vector<QByteArray> blobs_;
};

class PgConnection final : public ConnectionEngine {
public:
    explicit PgConnection(PGconn* conn) : conn_(conn) {}
    ~PgConnection() override { PQfinish(conn_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* conn() const { return conn_; }

    // The connection, free for a new command: a query still giving rows
    // takes the rest of them first.
    PGconn* ready()
    {
        if (streaming_)
            std::exchange(streaming_, nullptr)->settle();
        return conn_;
    }
    void startStreaming(PgStatement* st)
    {
        ready();
        streaming_ = st;
    }
    void endStreaming(const PgStatement* st)
    {
        if (streaming_ == st)
            streaming_ = nullptr;
    }

    QByteArray nextName() { return "talven_" + QByteArray::number(++statements_); }

    // Names of statements to drop on the server once a failed transaction has ended.
    void dropLater(const QByteArray& name)
    {
        if (PQtransactionStatus(ready()) == PQTRANS_INERROR) {
            pendingDrops_.push_back(name);
            return;
        }
        Result r(PQexec(conn_, ("DEALLOCATE " + name).constData()));
    }

    void dropPending()
    {
        if (pendingDrops_.empty() || PQtransactionStatus(ready()) == PQTRANS_INERROR)
            return;
        for (const QByteArray& name : std::exchange(pendingDrops_, {}))
            Result r(PQexec(conn_, ("DEALLOCATE " + name).constData()));
    }

    void noteChanges(const Result& res)
    {
        const char* n = PQcmdTuples(res.r);
        changes_ = n && *n ? std::atoi(n) : 0;
    }

    std::unique_ptr<StatementEngine> prepare(const QString& sql) override
    {
        dropPending();
        return std::make_unique<PgStatement>(*this, sql);
    }

    std::unique_ptr<RowStreamEngine> streamRows(const QString& table, const QStringList& columns) override;

    void exec(const QString& sql) override
    {
        dropPending();
        Result res(PQexec(ready(), sql.toUtf8().constData()));
        if (!succeeded(res))
            fail(conn_, res);
        noteChanges(res);
        dropPending();
    }

    qlonglong single(const char* sql, const QByteArray& a = {}, const QByteArray& b = {})
    {
        const char* values[2] = {a.constData(), b.constData()};
        const int n = b.isNull() ? (a.isNull() ? 0 : 1) : 2;
        Result res(PQexecParams(ready(), sql, n, nullptr, values, nullptr, nullptr, 0));
        if (!succeeded(res))
            fail(conn_, res);
        if (PQntuples(res.r) == 0 || PQgetisnull(res.r, 0, 0))
            return 0;
        const char* v = PQgetvalue(res.r, 0, 0);
        return v[0] == 't' ? 1 : v[0] == 'f' ? 0 : std::strtoll(v, nullptr, 10);
    }

    QStringList texts(const char* sql, const QByteArray& a = {}, const QByteArray& b = {})
    {
        const char* values[2] = {a.constData(), b.constData()};
        const int n = b.isNull() ? (a.isNull() ? 0 : 1) : 2;
        Result res(PQexecParams(ready(), sql, n, nullptr, values, nullptr, nullptr, 0));
        if (!succeeded(res))
            fail(conn_, res);
        QStringList out;
        for (int i = 0; i < PQntuples(res.r); ++i)
            out << QString::fromUtf8(PQgetvalue(res.r, i, 0));
        return out;
    }

    qlonglong lastInsertRowId() override { return single("SELECT lastval()"); }
    int changes() const override { return changes_; }

    QStringList tableNames() override
    {
        return texts("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                     "AND table_type = 'BASE TABLE' ORDER BY table_name COLLATE \"C\"");
    }

    bool tableExists(const QString& name) override
    {
        return single("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                      "AND table_type = 'BASE TABLE' AND table_name = $1",
                      name.toUtf8()) > 0;
    }

    QStringList primaryKey(const QString& table) override
    {
        return texts(
            "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
            "AND a.attnum = ANY (i.indkey) WHERE i.indisprimary "
            "AND i.indrelid = to_regclass(quote_ident($1)) ORDER BY array_position(i.indkey, a.attnum)",
            table.toUtf8());
    }

    qlonglong highestKeyEver(const QString& table, const QString& keyColumn) override
    {
        const QByteArray quotedTable = quoted(table);
        const QByteArray column = quoted(keyColumn);
        const qlonglong rows = single(("SELECT MAX(" + column + ") FROM " + quotedTable).constData());
        const QStringList seq =
            texts(("SELECT pg_get_serial_sequence('" + QByteArray(quotedTable).replace('\'', "''") + "', '" +
                   keyColumn.toUtf8().replace('\'', "''") + "')")
                      .constData());
        if (seq.isEmpty() || seq[0].isEmpty())
            return rows;
        const qlonglong given = single(
            ("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM " + seq[0].toUtf8()).constData());
        return std::max(rows, given);
    }

    // The key of a table comes from its identity (or serial) sequence.
    void setHighestKey(const QString& table, const QString& keyColumn, qlonglong key) override
    {
        const QByteArray quotedTable = quoted(table);
        const QStringList seq =
            texts("SELECT pg_get_serial_sequence($1, $2)", quotedTable, keyColumn.toUtf8());
        if (seq.isEmpty() || seq[0].isEmpty())
            return;
        const qlonglong rows =
            single(("SELECT COALESCE(MAX(" + quoted(keyColumn) + "), 0) FROM " + quotedTable).constData());
        const qlonglong n = std::max(key, rows);
        if (n > 0) {
            single("SELECT setval($1::regclass, $2::bigint, true)", seq[0].toUtf8(), QByteArray::number(n));
            return;
        }
        // Nothing given yet: the next key is the sequence's first.
        single(
            "SELECT setval($1::regclass, (SELECT seqstart FROM pg_sequence WHERE seqrelid = $1::regclass), "
            "false)",
            seq[0].toUtf8());
    }

    bool hasKeyBook() override
    {
        return single("SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                      "AND (is_identity = 'YES' OR column_default LIKE 'nextval(%')") > 0;
    }

    // The sequences that belong to a table's column and have given a key.
    QString keyBookQuery() const override
    {
        return uR"(SELECT t.relname::text AS name, s.last_value::bigint AS seq
            FROM pg_depend d
            JOIN pg_class q ON q.oid = d.objid AND q.relkind = 'S'
            JOIN pg_class t ON t.oid = d.refobjid
            JOIN pg_namespace n ON n.oid = t.relnamespace AND n.nspname = current_schema()
            JOIN pg_sequences s ON s.schemaname = n.nspname AND s.sequencename = q.relname
            WHERE d.classid = 'pg_class'::regclass AND d.refclassid = 'pg_class'::regclass
              AND d.deptype IN ('a', 'i') AND s.last_value IS NOT NULL
            ORDER BY t.relname COLLATE "C")"_s;
    }

    // The server has the functions the program uses (made when the register
    // was set up on it); a missing one is named now rather than at first use.
    void registerFunction(const QString& name, Connection::TextFunction) override { requireFunction(name); }
    void registerFunction(const QString& name, Connection::Utf8Function) override { requireFunction(name); }

    void requireFunction(const QString& name)
    {
        if (single("SELECT count(*) FROM pg_proc WHERE proname = lower($1)", name.toUtf8()) == 0)
            throw DbError(
                u"На сервере нет функции %1: база данных подготовлена не командой talven-admin init"_s.arg(
                    name),
                Failed);
    }

    // (While a query gives rows the status says only that it runs.)
    bool inTransaction() const override
    {
        return PQtransactionStatus(const_cast<PgConnection*>(this)->ready()) != PQTRANS_IDLE;
    }

    // The newest transaction the server has begun that wrote: it moves on
    // with every committed change (this session's own included).
    qlonglong changeCounter() override
    {
        return single("SELECT pg_snapshot_xmax(pg_current_snapshot())::text::bigint");
    }

    // A transaction for writing holds the register's write lock (a lock of
    // the program's own, released when the transaction ends) from its start,
    // as BEGIN IMMEDIATE does on a file: what it reads before it writes (a
    // maximum to number after) stays true until its commit, because another
    // writer waits for it. Each of its statements then reads what the one
    // before committed.
    void begin(Transaction::Kind kind) override
    {
        if (kind == Transaction::Snapshot) {
            // Every statement of a snapshot reads the same moment.
            exec(u"BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"_s);
            return;
        }
        if (kind != Transaction::Write) {
            exec(u"BEGIN"_s);
            return;
        }
        exec(u"BEGIN ISOLATION LEVEL READ COMMITTED"_s);
        try {
            takeWriteLock();
        } catch (...) {
            try {
                exec(u"ROLLBACK"_s);
            } catch (...) {
                // The error that stopped the wait is the one to report.
            }
            throw;
        }
    }

    void waitWhenBusy(int timeoutMs, int retryMs)
    {
        busyTimeoutMs_ = timeoutMs;
        busyRetryMs_ = std::max(retryMs, timeoutMs);
    }

    // Waits for the write lock as the file engine's busy handler waits: short
    // sleeps, the busy notifier past busyTimeoutMs, busy past busyRetryMs.
    void takeWriteLock()
    {
        const auto start = std::chrono::steady_clock::now();
        bool notified = false;
        for (int count = 0;; ++count) {
            if (single(TakeWriteLock) == 1)
                return;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count();
            if (waited >= busyRetryMs_)
                throw DbError(u"the register's write lock is held by another connection"_s, Busy);
            if (waited >= busyTimeoutMs_ && !notified) {
                notified = true;
                if (const auto& notify = busyNotifier()) {
                    try {
                        notify();
                    } catch (...) {
                        // A notifier must not stop the wait: the cursor is only a hint.
                    }
                }
            }
            const int step = count < 3 ? 1 : (count < 10 ? 5 : 20);
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min<qint64>(step, qint64(busyRetryMs_) - waited)));
        }
    }

    // A standby, or a session that may only read, refuses every write.
    bool isWritable() override
    {
        return single(
                   "SELECT current_setting('transaction_read_only') = 'off' AND NOT pg_is_in_recovery()") ==
               1;
    }

    // A backup script is never sent to the server as text: the restore reads
    // its values itself and binds them as parameters.
    Connection::ScriptStatement compileScriptStatement(const char*) override
    {
        throw DbError(u"Сервер не выполняет текст сценария резервной копии"_s, Misuse);
    }
    qlonglong runScriptStatement() override
    {
        throw DbError(u"Сервер не выполняет текст сценария резервной копии"_s, Misuse);
    }

    QString lastError() const override { return QString::fromUtf8(PQerrorMessage(conn_)).trimmed(); }
    QString serverVersion() const override
    {
        const int v = PQserverVersion(conn_);
        return u"%1.%2"_s.arg(v / 10000).arg(v % 10000);
    }
    QString clientVersion() const override { return libpqLibraryVersion(); }
    Connection::Kind kind() const override { return Connection::Kind::Server; }
    // An identity key comes from a sequence, which never goes back.
    QString columnType(Connection::ColumnType type) const override
    {
        return type == Connection::ColumnType::AutoKey
                   ? u"INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s
                   : u"DOUBLE PRECISION"_s;
    }

    static QByteArray quoted(const QString& name) { return '"' + name.toUtf8().replace('"', "\"\"") + '"'; }

private:
    PGconn* conn_;
    PgStatement* streaming_ = nullptr; // the query whose rows the server is sending
    qlonglong statements_ = 0;
    int changes_ = 0;
    std::vector<QByteArray> pendingDrops_;
    int busyTimeoutMs_ = 0;
    int busyRetryMs_ = 0;
};

// Rows sent to one table as a COPY ... FROM STDIN in text form: a row a
// line, values apart by tabs, \N for NULL, backslash, tab and line breaks
// escaped. The values are those Statement::bind would send (the server reads
// each by its column's type as it reads a parameter), sent 64 KB at a time.
class PgRowStream final : public RowStreamEngine {
public:
    PgRowStream(PgConnection& c, const QString& table, const QStringList& columns) : c_(c)
    {
        QByteArray names;
        for (const QString& column : columns)
            names += (names.isEmpty() ? "" : ", ") + PgConnection::quoted(column);
        const QByteArray target = PgConnection::quoted(table) + " (" + names + ')';
        // A blob goes into a bytea column in its escaped form, elsewhere as its bytes.
        Result shape(
            PQexec(c.ready(),
                   ("SELECT " + names + " FROM " + PgConnection::quoted(table) + " LIMIT 0").constData()));
        if (!succeeded(shape))
            fail(c.conn(), shape);
        for (int i = 0; i < PQnfields(shape.r); ++i)
            bytea_.push_back(PQftype(shape.r, i) == ByteaOid);
        Result copy(PQexec(c.conn(), ("COPY " + target + " FROM STDIN").constData()));
        if (copy.status() != PGRES_COPY_IN)
            fail(c.conn(), copy);
        open_ = true;
        buffer_.reserve(kChunk + 4096);
    }

    ~PgRowStream() override
    {
        if (!open_)
            return;
        // Left unfinished (an error on the way): the server drops the rows.
        PQputCopyEnd(c_.conn(), "abandoned");
        while (PGresult* r = PQgetResult(c_.conn()))
            PQclear(r);
    }
    PgRowStream(const PgRowStream&) = delete;
    PgRowStream& operator=(const PgRowStream&) = delete;

    void add(const QVariant* values, int count) override
    {
        if (!open_)
            throw DbError(u"the rows of the stream have ended"_s, Misuse);
        if (count != int(bytea_.size()))
            throw DbError(u"В таблице столбцов %1, а в строке значений %2"_s.arg(bytea_.size()).arg(count),
                          Failed);
        for (int i = 0; i < count; ++i) {
            if (i)
                buffer_ += '\t';
            append(values[i], bytea_[size_t(i)]);
        }
        buffer_ += '\n';
        ++rows_;
        if (buffer_.size() >= kChunk)
            send();
    }

    qlonglong finish() override
    {
        if (!open_)
            throw DbError(u"the rows of the stream have ended"_s, Misuse);
        send();
        open_ = false;
        if (PQputCopyEnd(c_.conn(), nullptr) != 1)
            fail(c_.conn(), Result());
        Result r(PQgetResult(c_.conn()));
        while (PGresult* more = PQgetResult(c_.conn()))
            PQclear(more);
        if (!succeeded(r)) {
            failedRow_ = rowOf(r.r);
            fail(c_.conn(), r);
        }
        c_.noteChanges(r);
        return rows_;
    }

    qlonglong failedRow() const override { return failedRow_; }

private:
    static constexpr qsizetype kChunk = 1 << 16;

    void send()
    {
        if (buffer_.isEmpty())
            return;
        if (PQputCopyData(c_.conn(), buffer_.constData(), int(buffer_.size())) != 1) {
            // The connection is gone, or the server has ended the copy.
            open_ = false;
            Result r(PQgetResult(c_.conn()));
            while (PGresult* more = PQgetResult(c_.conn()))
                PQclear(more);
            failedRow_ = rowOf(r.r);
            fail(c_.conn(), r);
        }
        buffer_.clear();
    }

    // The text of one value; text stops at a zero character, as a bound
    // parameter's does.
    void append(const QVariant& value, bool bytea)
    {
        switch (storageClass(value)) {
        case StorageClass::Null:
            buffer_ += "\\N";
            return;
        case StorageClass::Blob: {
            const QByteArray bytes = value.toByteArray();
            if (bytea) {
                buffer_ += "\\\\x";
                buffer_ += bytes.toHex();
            } else {
                appendEscaped(bytes.constData(), bytes.size());
            }
            return;
        }
        case StorageClass::Integer:
            if (value.typeId() == QMetaType::Bool)
                buffer_ += value.toBool() ? '1' : '0';
            else if (value.typeId() == QMetaType::ULongLong)
                buffer_ += QByteArray::number(value.toULongLong());
            else
                buffer_ += QByteArray::number(value.toLongLong());
            return;
        case StorageClass::Real:
            buffer_ += QByteArray::number(value.toDouble(), 'g', 17);
            return;
        case StorageClass::Text: {
            const QByteArray text = boundText(value).toUtf8();
            appendEscaped(text.constData(), qstrnlen(text.constData(), size_t(text.size())));
            return;
        }
        }
    }

    void appendEscaped(const char* p, qsizetype n)
    {
        const char* const end = p + n;
        while (p < end) {
            const char* plain = p;
            while (plain < end && *plain != '\\' && *plain != '\t' && *plain != '\n' && *plain != '\r')
                ++plain;
            buffer_.append(p, plain - p);
            if (plain == end)
                return;
            buffer_ += '\\';
            buffer_ += *plain == '\\' ? '\\' : *plain == '\t' ? 't' : *plain == '\n' ? 'n' : 'r';
            p = plain + 1;
        }
    }

    // The row (from 0) the server names in the context of its error,
    // "COPY table, line N, ..." in the server's language; -1 when it names none.
    static qlonglong rowOf(const PGresult* res)
    {
        const char* context = res ? PQresultErrorField(res, PG_DIAG_CONTEXT) : nullptr;
        if (!context)
            return -1;
        static const QRegularExpression line(uR"(^COPY [^,]*, \D*(\d+))"_s);
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(context));
        return m.hasMatch() ? m.captured(1).toLongLong() - 1 : -1;
    }

    PgConnection& c_;
    std::vector<bool> bytea_;
    QByteArray buffer_;
    qlonglong rows_ = 0;
    qlonglong failedRow_ = -1;
    bool open_ = false;
};

std::unique_ptr<RowStreamEngine> PgConnection::streamRows(const QString& table, const QStringList& columns)
{
    dropPending();
    return std::make_unique<PgRowStream>(*this, table, columns);
}

PgStatement::PgStatement(PgConnection& c, const QString& sql) : c_(c), sql_(sql), name_(c.nextName())
{
    const QString numbered = numberedPlaceholders(sql);
    const int parameters = serverParameterCount(numbered);
    if (parameters > kMaxParameters)
        throw DbError(
            u"В команде %1 параметров, а сервер базы данных принимает в одной команде не больше %2"_s
                .arg(parameters)
                .arg(kMaxParameters),
            Failed);
    const QByteArray text = numbered.toUtf8();
    Result prepared(PQprepare(c.ready(), name_.constData(), text.constData(), 0, nullptr));
    if (!succeeded(prepared))
        fail(c.conn(), prepared);
    params_.resize(size_t(parameters));
    // libpq takes the description of at most about 7,500 parameters (a longer
    // one breaks the connection): a statement of more is described by its
    // first result.
    if (parameters > kDescribedParameters)
        return;
    describe_.reset(PQdescribePrepared(c.conn(), name_.constData()));
    if (!succeeded(describe_)) {
        const Result failed(std::exchange(describe_.r, nullptr));
        c.dropLater(name_);
        fail(c.conn(), failed);
    }
    params_.resize(size_t(PQnparams(describe_.r)));
}

PgStatement::~PgStatement()
{
    discard();
    c_.dropLater(name_);
}

void PgStatement::run()
{
    std::vector<const char*> values(params_.size());
    std::vector<int> lengths(params_.size());
    std::vector<int> formats(params_.size());
    for (size_t i = 0; i < params_.size(); ++i) {
        values[i] = params_[i].null ? nullptr : params_[i].data.constData();
        lengths[i] = int(params_[i].data.size());
        formats[i] = params_[i].binary ? 1 : 0;
    }
    started_ = true;
    row_ = -1;
    if (!readsOnly()) {
        // A change (RETURNING rows too) is done in one go: its count of rows
        // changed is known before its first row is read.
        result_.reset(PQexecPrepared(c_.ready(), name_.constData(), int(params_.size()), values.data(),
                                     lengths.data(), formats.data(), 0));
        if (!succeeded(result_)) {
            const Result failed(std::exchange(result_.r, nullptr));
            fail(c_.conn(), failed);
        }
        c_.noteChanges(result_);
        describeBy(result_.r);
        whole_ = true;
        return;
    }
    c_.startStreaming(this);
    if (!PQsendQueryPrepared(c_.conn(), name_.constData(), int(params_.size()), values.data(), lengths.data(),
                             formats.data(), 0)) {
        c_.endStreaming(this);
        fail(c_.conn(), Result());
    }
    streaming_ = true;
    PQsetSingleRowMode(c_.conn());
}

PGresult* PgStatement::receive()
{
    if (!streaming_)
        return nullptr;
    Result r(PQgetResult(c_.conn()));
    if (r.status() == PGRES_SINGLE_TUPLE || r.status() == PGRES_TUPLES_OK)
        describeBy(r.r);
    if (r.status() == PGRES_SINGLE_TUPLE)
        return std::exchange(r.r, nullptr);
    // The end of the rows, or an error: the connection is free once libpq
    // has nothing more to give.
    while (PGresult* more = PQgetResult(c_.conn()))
        PQclear(more);
    streaming_ = false;
    c_.endStreaming(this);
    if (r.r && !succeeded(r))
        fail(c_.conn(), r);
    return nullptr;
}

void PgStatement::settle()
{
    try {
        while (PGresult* r = receive()) {
            const int n = PQnfields(r);
            for (int c = 0; c < n; ++c) {
                const bool null = PQgetisnull(r, 0, c);
                const qsizetype len = PQgetlength(r, 0, c);
                taken_.at.push_back(null ? -1 : taken_.bytes.size());
                taken_.length.push_back(null ? 0 : len);
                if (!null)
                    taken_.bytes.append(PQgetvalue(r, 0, c), len).append('\0');
            }
            PQclear(r);
            ++taken_.rows;
        }
    } catch (...) {
        // The query failed partway: the step after the rows taken says so.
        error_ = std::current_exception();
    }
}

void PgStatement::discard()
{
    result_.reset();
    row_ = -1;
    started_ = false;
    whole_ = false;
    error_ = nullptr;
    taken_ = Taken{};
    fromTaken_ = false;
    if (streaming_) {
        while (PGresult* r = PQgetResult(c_.conn()))
            PQclear(r);
        streaming_ = false;
        c_.endStreaming(this);
    }
}

bool PgStatement::step()
{
    if (!started_)
        run();
    if (whole_) {
        if (row_ < PQntuples(result_.r))
            ++row_;
        return row_ < PQntuples(result_.r);
    }
    result_.reset();
    fromTaken_ = false;
    if (taken_.next < taken_.rows) {
        base_ = qsizetype(taken_.next++) * columnCount();
        fromTaken_ = true;
        row_ = 0;
        return true;
    }
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    result_.reset(receive());
    row_ = result_.r ? 0 : -1;
    return result_.r != nullptr;
}

// The message of a connection that failed: the server named without its
// password, and why.
QString connectionFailure(const QString& display, const QString& reason)
{
    return u"Нет подключения к серверу базы данных %1. %2"_s.arg(display, reason);
}

// The password written in a connection string or URI, if any.
QString passwordIn(const QByteArray& conninfo)
{
    QString password;
    if (PQconninfoOption* options = PQconninfoParse(conninfo.constData(), nullptr)) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (std::strcmp(o->keyword, "password") == 0 && o->val)
                password = QString::fromUtf8(o->val);
        }
        PQconninfoFree(options);
    }
    return password;
}

// A text libpq made of the connection string (its complaint about a
// malformed one quotes it) without the passwords in it.
QString withoutSecrets(QString text, const QStringList& secrets)
{
    for (const QString& secret : secrets) {
        if (!secret.isEmpty())
            text.replace(secret, u"***"_s);
    }
    return text;
}

// Forgets a password as far as the program can: its bytes are overwritten.
void forget(QByteArray& secret)
{
    secret.fill('\0');
    secret = QByteArray();
}

} // namespace

QString numberedPlaceholders(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 8);
    int next = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = sql[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = sql.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
        } else if (ch == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype close = sql.indexOf(u'\n', i);
            const qsizetype end = close < 0 ? n : close;
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
        } else if (ch == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(u"*/"_s, i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            out += QStringView(sql).mid(i, end - i);
            i = end - 1;
        } else if (ch == u'?') {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j > i + 1) {
                const int number = QStringView(sql).mid(i + 1, j - i - 1).toInt();
                next = std::max(next, number);
                out += u'$' + QString::number(number);
            } else {
                out += u'$' + QString::number(++next);
            }
            i = j - 1;
        } else {
            out += ch;
        }
    }
    return out;
}

int serverParameterCount(const QString& numberedSql)
{
    const QString& sql = numberedSql;
    const qsizetype n = sql.size();
    const auto partOfName = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    int highest = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = sql[i];
        qsizetype skipTo = -1;
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = sql.indexOf(ch, i + 1);
            skipTo = close < 0 ? n : close + 1;
        } else if (ch == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype close = sql.indexOf(u'\n', i);
            skipTo = close < 0 ? n : close;
        } else if (ch == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype close = sql.indexOf(u"*/"_s, i + 2);
            skipTo = close < 0 ? n : close + 2;
        } else if (ch == u'$' && (i == 0 || !partOfName(sql[i - 1]))) {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j > i + 1) {
                const QStringView digits = QStringView(sql).mid(i + 1, j - i - 1);
                highest =
                    std::max(highest, digits.size() > 9 ? std::numeric_limits<int>::max() : digits.toInt());
                skipTo = j;
            } else {
                // A dollar-quoted text: $$...$$ or $tag$...$tag$.
                while (j < n && partOfName(sql[j]) && sql[j] != u'$')
                    ++j;
                if (j < n && sql[j] == u'$') {
                    const QStringView tag = QStringView(sql).mid(i, j - i + 1);
                    const qsizetype close = sql.indexOf(tag, j + 1);
                    skipTo = close < 0 ? n : close + tag.size();
                }
            }
        }
        if (skipTo >= 0)
            i = skipTo - 1;
    }
    return highest;
}

QString serverDisplayName(const QString& conninfo)
{
    if (Connection::namesServer(conninfo)) {
        // Edited as text: a URI naming several hosts (db1,db2:5433) is no URL
        // of QUrl's.
        static const QRegularExpression userPassword(uR"(^(postgres(?:ql)?://[^:@/?#]*):[^@/?#]*@)"_s,
                                                     QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression queryPassword(uR"((?<=[?&])password=[^&#]*(?:&|(?=#)|$))"_s,
                                                      QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression emptyQueryEnd(uR"([?&](?=#|$))"_s);
        QString shown = conninfo;
        shown.replace(userPassword, u"\\1@"_s);
        shown.remove(queryPassword);
        shown.remove(emptyQueryEnd);
        return shown;
    }
    // key=value pairs as libpq reads them: every one but the password.
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), nullptr);
    if (!options) {
        // Not one libpq can read: the password's value goes, however written.
        static const QRegularExpression password(uR"(password\s*=\s*('(?:[^'\\]|\\.)*'?|\S*))"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
        return QString(conninfo).remove(password).simplified();
    }
    QStringList kept;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val || std::strcmp(o->keyword, "password") == 0)
            continue;
        QString value = QString::fromUtf8(o->val);
        if (value.isEmpty() || value.contains(u' ') || value.contains(u'\'') || value.contains(u'\\'))
            value = u'\'' + value.replace(u'\\', u"\\\\"_s).replace(u'\'', u"\\'"_s) + u'\'';
        kept << QString::fromUtf8(o->keyword) + u'=' + value;
    }
    PQconninfoFree(options);
    return kept.join(u' ');
}

std::unique_ptr<ConnectionEngine> openServer(const QString& conninfo,
                                             const Connection::ServerOptions& options)
{
    const QString display = serverDisplayName(conninfo);
    const QByteArray info = conninfo.toUtf8();
    const char* keys[] = {"dbname", "client_encoding", "password", nullptr};
    // The password typed in the password box, kept only until the server
    // answers; libpq's own password file and service file come first.
    QByteArray typed;
    for (;;) {
        const char* values[] = {info.constData(), "UTF8", typed.isNull() ? nullptr : typed.constData(),
                                nullptr};
        PGconn* conn = PQconnectdbParams(keys, values, 1);
        if (!conn) {
            forget(typed);
            throw DbError(u"Не хватает памяти."_s, NoMemory);
        }
        if (PQstatus(conn) == CONNECTION_OK) {
            forget(typed);
            auto c = std::make_unique<PgConnection>(conn);
            c->exec(u"SET client_min_messages = warning"_s);
            c->waitWhenBusy(options.busyTimeoutMs, options.busyRetryMs);
            // A row another connection is changing is waited for as long, then busy.
            if (options.busyRetryMs > 0)
                c->exec(u"SET lock_timeout = %1"_s.arg(std::max(options.busyRetryMs, options.busyTimeoutMs)));
            return c;
        }
        const QString libpqText = withoutSecrets(QString::fromUtf8(PQerrorMessage(conn)),
                                                 {passwordIn(info), QString::fromUtf8(typed)});
        const ConnectionFailure failure = explainedConnectionFailure(libpqText);
        // No password anywhere, or the one given refused: the box asks (again).
        const bool asks = options.password && (PQconnectionNeedsPassword(conn) ||
                                               (failure.passwordRefused && PQconnectionUsedPassword(conn)));
        PQfinish(conn);
        forget(typed);
        if (!asks)
            throw DbError(connectionFailure(display, failure.text), CantOpen);
        std::optional<QString> answer =
            options.password(display, failure.passwordRefused ? failure.text : QString());
        if (!answer)
            throw DbError(connectionFailure(display, u"Пароль не введён."_s), CantOpen);
        typed = answer->toUtf8();
        answer->fill(u'\0');
    }
}

QString libpqLibraryVersion()
{
    const int v = PQlibVersion();
    return u"%1.%2"_s.arg(v / 10000).arg(v % 10000);
}

} // namespace rt::engine
