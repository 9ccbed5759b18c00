// The engine for a database file: SQLite. Every call of the SQLite library is here.

#include "runtime/sqlite/Engine.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>

using namespace Qt::Literals::StringLiterals;

namespace rt::engine {

namespace {

QString errorText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
}

StorageClass classOf(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return StorageClass::Integer;
    case SQLITE_FLOAT:
        return StorageClass::Real;
    case SQLITE_TEXT:
        return StorageClass::Text;
    case SQLITE_BLOB:
        return StorageClass::Blob;
    default:
        return StorageClass::Null;
    }
}

class SqliteStatement final : public StatementEngine {
public:
    SqliteStatement(sqlite3* db, const QString& sql) : db_(db)
    {
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, &tail);
        if (rc != SQLITE_OK)
            fail(rc);
        if (tail)
            tail_ = QByteArray(tail, utf8.constData() + utf8.size() - tail);
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    [[noreturn]] void fail(int rc) const { throw DbError(errorText(db_), rc); }

    void bind(int index, const QVariant& value) override
    {
        int rc = SQLITE_OK;
        switch (storageClass(value)) {
        case StorageClass::Null:
            rc = sqlite3_bind_null(stmt_, index);
            break;
        case StorageClass::Integer:
            rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
            break;
        case StorageClass::Real:
            rc = sqlite3_bind_double(stmt_, index, value.toDouble());
            break;
        case StorageClass::Blob: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt_, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case StorageClass::Text: {
            const QByteArray u = boundText(value).toUtf8();
            rc = sqlite3_bind_text64(stmt_, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }

    bool step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        const QString msg = errorText(db_);
        sqlite3_reset(stmt_);
        throw DbError(msg, rc);
    }

    void reset() override
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(stmt_, column));
    }
    QString columnDeclType(int column) const override
    {
        const char* t = sqlite3_column_decltype(stmt_, column);
        return t ? QString::fromUtf8(t) : QString();
    }
    StorageClass columnClass(int column) const override
    {
        return classOf(sqlite3_column_type(stmt_, column));
    }
    qlonglong int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    QByteArrayView bytes(int column) const override
    {
        const char* p = sqlite3_column_type(stmt_, column) == SQLITE_BLOB
                            ? static_cast<const char*>(sqlite3_column_blob(stmt_, column))
                            : reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        const int n = sqlite3_column_bytes(stmt_, column);
        if (!p && n == 0 && sqlite3_errcode(db_) == SQLITE_NOMEM)
            throw DbError(errorText(db_), SQLITE_NOMEM);
        return QByteArrayView(p, n);
    }

    void readRow(Statement::Cell* cells, int count) const override
    {
        for (int i = 0; i < count; ++i) {
            Statement::Cell& x = cells[i];
            switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
                x.type = StorageClass::Integer;
                x.i = sqlite3_column_int64(stmt_, i);
                break;
            case SQLITE_FLOAT:
                x.type = StorageClass::Real;
                x.r = sqlite3_column_double(stmt_, i);
                break;
            case SQLITE_TEXT:
                x.type = StorageClass::Text;
                x.p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                x.len = sqlite3_column_bytes(stmt_, i);
                if (!x.p && x.len == 0 && sqlite3_errcode(db_) == SQLITE_NOMEM)
                    throw DbError(errorText(db_), SQLITE_NOMEM);
                break;
            case SQLITE_BLOB:
                x.type = StorageClass::Blob;
                x.p = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                x.len = sqlite3_column_bytes(stmt_, i);
                break;
            default:
                x.type = StorageClass::Null;
                break;
            }
        }
    }

    bool readsOnly() const override
    {
        return sqlite3_stmt_readonly(stmt_) && sqlite3_column_count(stmt_) > 0;
    }

    bool hasTrailingText() const override
    {
        if (tail_.isEmpty())
            return false;
        sqlite3_stmt* extra = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail_.constData(), int(tail_.size()), &extra, nullptr);
        if (rc != SQLITE_OK)
            fail(rc);
        sqlite3_finalize(extra);
        return extra != nullptr;
    }

    void* handle() const override { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QByteArray tail_;
};

quint32 bigEndian32(const QByteArray& b, int at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
           (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

// A database file whose header promises more pages than the file holds has
// been cut short; SQLite would only notice when it reaches the missing pages.
void checkNotTruncated(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(u"unable to open database file"_s, SQLITE_CANTOPEN);
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        throw DbError(u"file is not a database"_s, SQLITE_NOTADB);
    quint32 pageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 changeCounter = bigEndian32(header, 24);
    const quint32 pageCount = bigEndian32(header, 28);
    const quint32 validFor = bigEndian32(header, 92);
    if (pageCount != 0 && validFor == changeCounter && qint64(pageCount) * pageSize > f.size())
        throw DbError(u"database disk image is malformed"_s, SQLITE_CORRUPT);
}

// Runs the body of a registered function for SQLite. No exception may unwind
// through SQLite's C code: every one becomes the statement's error.
template <class Body> void guardedCall(sqlite3_context* ctx, Body body) noexcept
{
    try {
        body();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "Ошибка в функции SQL", -1);
    }
}

void callTextFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept
{
    guardedCall(ctx, [&] {
        auto* fn = static_cast<Connection::TextFunction*>(sqlite3_user_data(ctx));
        QVariant arg;
        if (argc > 0) {
            switch (sqlite3_value_type(argv[0])) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                arg = qlonglong(sqlite3_value_int64(argv[0]));
                break;
            case SQLITE_FLOAT:
                arg = sqlite3_value_double(argv[0]);
                break;
            default: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
                arg = QString::fromUtf8(p, sqlite3_value_bytes(argv[0]));
            }
            }
        }
        const QVariant r = (*fn)(arg);
        if (storageClass(r) == StorageClass::Null) {
            sqlite3_result_null(ctx);
        } else {
            const QByteArray u = r.toString().toUtf8();
            sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8);
        }
    });
}

// A UTF-8 function: the argument's bytes in, the result's bytes out, with no
// conversion on the way.
void callUtf8Function(sqlite3_context* ctx, int argc, sqlite3_value** argv) noexcept
{
    guardedCall(ctx, [&] {
        const auto fn = *static_cast<Connection::Utf8Function*>(sqlite3_user_data(ctx));
        QByteArrayView text;
        if (argc > 0 && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            text = QByteArrayView(p, sqlite3_value_bytes(argv[0]));
        }
        // One buffer for every call of the thread: its room is kept.
        thread_local QByteArray out;
        out.resize(0);
        fn(text, out);
        sqlite3_result_text64(ctx, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
    });
}

// Registers a deterministic function of one argument. SQLite owns the
// function object and frees it when the function goes away, which may be
// after close() while a statement still runs.
template <class Fn>
void createFunction(sqlite3* db, const QString& name, Fn fn,
                    void (*call)(sqlite3_context*, int, sqlite3_value**))
{
    auto* slot = new Fn(std::move(fn));
    const int rc =
        sqlite3_create_function_v2(db, name.toUtf8().constData(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, slot,
                                   call, nullptr, nullptr, [](void* p) { delete static_cast<Fn*>(p); });
    if (rc != SQLITE_OK)
        throw DbError(errorText(db), rc);
}

// What one statement of a backup script does, from the authorizer while the
// statement is compiled: the statements of a backup script write exactly one
// table, by DELETE or by INSERT, and do nothing else.
int authorizeScript(void* self, int code, const char* a1, const char*, const char*, const char* trigger)
{
    auto* k = static_cast<Connection::ScriptStatementKind*>(self);
    // Actions of the target's own triggers are the target's business.
    if (trigger)
        return SQLITE_OK;
    switch (code) {
    case SQLITE_DELETE:
    case SQLITE_INSERT:
        ++k->writes;
        k->action = code == SQLITE_DELETE ? Connection::ScriptStatementKind::Delete
                                          : Connection::ScriptStatementKind::Insert;
        k->table = QString::fromUtf8(a1);
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    default:
        if (!k->transaction && !k->refused) {
            if (code == SQLITE_TRANSACTION || code == SQLITE_SAVEPOINT)
                k->transaction = true;
            else
                k->refused = true;
        }
        return SQLITE_DENY;
    }
}

// A write refused because of the file or its folder (rather than by a lock).
bool refusedByTheFile(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_AUTH;
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

class SqliteConnection final : public ConnectionEngine {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override
    {
        versionQuery_.reset();
        sqlite3_finalize(script_);
        sqlite3_close_v2(db_);
    }

    void waitWhenBusy(int timeoutMs, int retryMs)
    {
        busyTimeoutMs_ = timeoutMs;
        busyRetryMs_ = std::max(retryMs, timeoutMs);
        if (busyRetryMs_ > 0)
            sqlite3_busy_handler(db_, &SqliteConnection::onBusy, this);
    }

    // SQLite's busy handler: count is 0 on the first call of a wait. Returning 0
    // gives up (the statement fails with SQLITE_BUSY), 1 tries the lock again.
    static int onBusy(void* self, int count)
    {
        auto* c = static_cast<SqliteConnection*>(self);
        const qint64 now = monotonicMs();
        if (count == 0) {
            c->busySince_ = now;
            c->busyNotified_ = false;
        }
        const qint64 waited = now - c->busySince_;
        if (waited >= c->busyRetryMs_ || c->noWait_)
            return 0;
        // Short sleeps first: most locks are held for a few milliseconds.
        const int step = count < 3 ? 1 : (count < 10 ? 5 : 20);
        if (waited >= c->busyTimeoutMs_ && !c->busyNotified_) {
            c->busyNotified_ = true;
            if (const auto& notify = busyNotifier()) {
                try {
                    notify();
                } catch (...) {
                    // A notifier must not stop the wait: the cursor is only a hint.
                }
            }
        }
        sqlite3_sleep(int(std::min<qint64>(step, c->busyRetryMs_ - waited)));
        return 1;
    }

    qlonglong changeCounter() override
    {
        if (!versionQuery_)
            versionQuery_ = std::make_unique<SqliteStatement>(db_, u"PRAGMA data_version"_s);
        SqliteStatement& st = *versionQuery_;
        noWait_ = true;
        struct Wait {
            bool& flag;
            ~Wait() { flag = false; }
        } wait{noWait_};
        const qlonglong version = st.step() ? st.int64(0) : 0;
        st.reset();
        return version;
    }

    // A transaction for writing takes the write lock at once.
    void begin(Transaction::Kind kind) override
    {
        // A deferred transaction reads one snapshot from its first read on.
        exec(kind == Transaction::Write ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::unique_ptr<StatementEngine> prepare(const QString& sql) override
    {
        return std::make_unique<SqliteStatement>(db_, sql);
    }

    void exec(const QString& sql) override
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : errorText(db_);
            sqlite3_free(err);
            throw DbError(msg, rc);
        }
    }

    qlonglong lastInsertRowId() override { return sqlite3_last_insert_rowid(db_); }
    int changes() const override { return sqlite3_changes(db_); }

    QStringList tableNames() override
    {
        QStringList names;
        SqliteStatement list(
            db_, u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE BINARY"_s);
        while (list.step())
            names << QString::fromUtf8(list.bytes(0));
        return names;
    }

    bool tableExists(const QString& name) override
    {
        SqliteStatement st(db_, u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"_s);
        st.bind(1, name);
        return st.step();
    }

    QStringList primaryKey(const QString& table) override
    {
        SqliteStatement st(db_, u"SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"_s);
        st.bind(1, table);
        QStringList names;
        while (st.step())
            names << QString::fromUtf8(st.bytes(0));
        return names;
    }

    // A key made with AUTOINCREMENT is never given twice, so the highest one
    // ever given is in sqlite_sequence; with plain INTEGER PRIMARY KEY keys
    // (made by other programs) only the rows at hand tell.
    qlonglong highestKeyEver(const QString& table, const QString& keyColumn) override
    {
        const QString column = u'"' + QString(keyColumn).replace(u'"', u"\"\""_s) + u'"';
        const QString name = u'"' + QString(table).replace(u'"', u"\"\""_s) + u'"';
        const QString rows = u"SELECT MAX("_s + column + u") AS n FROM "_s + name;
        const bool sequence = tableExists(u"sqlite_sequence"_s);
        SqliteStatement st(db_, sequence ? u"SELECT MAX(n) FROM (SELECT seq AS n FROM sqlite_sequence "
                                           u"WHERE name = ?1 UNION ALL "_s +
                                               rows + u")"_s
                                         : rows);
        if (sequence)
            st.bind(1, table);
        return st.step() ? st.int64(0) : 0;
    }

    // The highest key of an AUTOINCREMENT table is its row of sqlite_sequence;
    // other tables number from their rows alone.
    void setHighestKey(const QString& table, const QString& keyColumn, qlonglong key) override
    {
        if (!hasKeyBook())
            return;
        SqliteStatement autoKey(db_, u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 "
                                     u"AND sql LIKE '%AUTOINCREMENT%'"_s);
        autoKey.bind(1, table);
        if (!autoKey.step())
            return;
        const QString column = u'"' + QString(keyColumn).replace(u'"', u"\"\""_s) + u'"';
        const QString name = u'"' + QString(table).replace(u'"', u"\"\""_s) + u'"';
        SqliteStatement highest(db_, u"SELECT MAX(?1, COALESCE(MAX("_s + column + u"), 0)) FROM "_s + name);
        highest.bind(1, key);
        const qlonglong n = highest.step() ? highest.int64(0) : key;
        SqliteStatement drop(db_, u"DELETE FROM sqlite_sequence WHERE name = ?1"_s);
        drop.bind(1, table);
        drop.step();
        if (n <= 0)
            return;
        SqliteStatement add(db_, u"INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)"_s);
        add.bind(1, table);
        add.bind(2, n);
        add.step();
    }

    bool hasKeyBook() override { return tableExists(sqliteKeyBookName()); }
    // In name order, so that a file and a server give their rows alike (the
    // order of the rows means nothing to the engine).
    QString keyBookQuery() const override
    {
        return u"SELECT * FROM sqlite_sequence ORDER BY name COLLATE BINARY"_s;
    }

    void registerFunction(const QString& name, Connection::TextFunction fn) override
    {
        createFunction(db_, name, std::move(fn), callTextFunction);
    }

    void registerFunction(const QString& name, Connection::Utf8Function fn) override
    {
        createFunction(db_, name, fn, callUtf8Function);
    }

    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }

    bool isWritable() override
    {
        if (sqlite3_db_readonly(db_, "main") == 1)
            return false;
        if (!sqlite3_get_autocommit(db_))
            return true;
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return !refusedByTheFile(rc);
        // Setting the user version to the value it has makes the engine write
        // the first page, and so create its journal; the rollback undoes it.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr);
        int version = 0;
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (rc == SQLITE_OK) {
            const QByteArray set = "PRAGMA user_version = " + QByteArray::number(version);
            rc = sqlite3_exec(db_, set.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || !refusedByTheFile(rc);
    }

    Connection::ScriptStatement compileScriptStatement(const char* text) override
    {
        sqlite3_finalize(script_);
        script_ = nullptr;
        Connection::ScriptStatement s;
        sqlite3_set_authorizer(db_, &authorizeScript, &s.kind);
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, text, -1, &script_, &tail);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            s.error = errorText(db_);
            s.errorOffset = sqlite3_error_offset(db_);
            s.empty = false;
            return s;
        }
        s.empty = script_ == nullptr;
        s.length = tail - text;
        return s;
    }

    qlonglong runScriptStatement() override
    {
        if (!script_)
            throw DbError(u"Нет команды сценария"_s, SQLITE_MISUSE);
        int rc;
        while ((rc = sqlite3_step(script_)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(errorText(db_), rc);
        return sqlite3_changes64(db_);
    }

    QString lastError() const override { return errorText(db_); }
    QString serverVersion() const override { return sqliteLibraryVersion(); }
    QString clientVersion() const override { return sqliteLibraryVersion(); }
    Connection::Kind kind() const override { return Connection::Kind::File; }
    QString columnType(Connection::ColumnType type) const override
    {
        return type == Connection::ColumnType::AutoKey ? u"INTEGER PRIMARY KEY AUTOINCREMENT"_s : u"REAL"_s;
    }
    void* handle() const override { return db_; }

private:
    sqlite3* db_;
    sqlite3_stmt* script_ = nullptr;
    int busyTimeoutMs_ = 0;
    int busyRetryMs_ = 0;
    qint64 busySince_ = 0; // when the current wait began (ms of a monotonic clock)
    bool busyNotified_ = false;
    bool noWait_ = false;
    std::unique_ptr<SqliteStatement> versionQuery_;
};

} // namespace

std::function<void()>& busyNotifier()
{
    static std::function<void()> notifier;
    return notifier;
}

QString boundText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    return value.toString();
}

std::unique_ptr<ConnectionEngine> openFile(const QString& path, const Connection::Options& options)
{
    if (!options.create) {
        const QFileInfo info(path);
        if (!info.exists() || !info.isFile())
            throw DbError(u"unable to open database file"_s, SQLITE_CANTOPEN);
        if (info.size() == 0)
            throw DbError(u"file is not a database"_s, SQLITE_NOTADB);
    }
    // A connection belongs to one thread (the program has only its GUI
    // thread), so SQLite's per-call locking is left out.
    int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (options.create)
        flags |= SQLITE_OPEN_CREATE;
    if (options.sharedCache)
        flags |= SQLITE_OPEN_SHAREDCACHE;
    sqlite3* db = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = errorText(db);
        sqlite3_close(db);
        throw DbError(msg, rc);
    }
    auto c = std::make_unique<SqliteConnection>(db);
    sqlite3_extended_result_codes(db, 0);
    c->waitWhenBusy(options.busyTimeoutMs, options.busyRetryMs);
    if (options.readUncommitted)
        c->exec(u"PRAGMA read_uncommitted = 1"_s);
    // The first read: sqlite3_open_v2 succeeds on any file and looks at it lazily.
    // It also lets SQLite roll back a hot journal left by a crash in the
    // middle of a commit, which may have written the header of a larger
    // file than the one on disk: the truncation check comes after it.
    {
        SqliteStatement probe(db, u"SELECT count(*) FROM sqlite_master"_s);
        probe.step();
    }
    if (!options.create)
        checkNotTruncated(path);
    return c;
}

QString sqliteLibraryVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

bool sqliteIsKeyword(QByteArrayView word)
{
    return sqlite3_keyword_check(word.data(), int(word.size())) != 0;
}

QString sqliteKeyBookName()
{
    return u"sqlite_sequence"_s;
}

bool sqliteIsCompleteScript(const QByteArray& utf8)
{
    return sqlite3_complete(utf8.constData()) != 0;
}

} // namespace rt::engine
