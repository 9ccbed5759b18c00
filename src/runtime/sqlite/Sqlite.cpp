#include "runtime/sqlite/Sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <new>

using namespace Qt::Literals::StringLiterals;

namespace rt {

StorageClass storageClass(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return StorageClass::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return StorageClass::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return StorageClass::Real;
    case QMetaType::QByteArray:
        return StorageClass::Blob;
    default:
        return StorageClass::Text;
    }
}

bool isBusyError(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

namespace {

QString errorText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
}

} // namespace

// ---- Statement ---------------------------------------------------------------

Statement::Statement(Connection& db, const QString& sql) : db_(&db)
{
    if (!db.isOpen())
        throw DbError(u"База данных не открыта"_s);
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_)
{
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::fail(int rc) const
{
    throw DbError(errorText(db_->handle()), rc);
}

Statement& Statement::bind(int index, const QVariant& value)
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
        QString s;
        if (value.typeId() == QMetaType::QDate)
            s = value.toDate().toString(u"yyyy-MM-dd"_s);
        else if (value.typeId() == QMetaType::QDateTime)
            s = value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
        else
            s = value.toString();
        const QByteArray u = s.toUtf8();
        rc = sqlite3_bind_text64(stmt_, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    fail(rc);
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::exec()
{
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QString Statement::columnDeclType(int column) const
{
    const char* t = sqlite3_column_decltype(stmt_, column);
    return t ? QString::fromUtf8(t) : QString();
}

StorageClass Statement::columnClass(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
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

QVariant Statement::value(int column) const
{
    switch (columnClass(column)) {
    case StorageClass::Null:
        return {};
    case StorageClass::Integer:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case StorageClass::Real:
        return QVariant(sqlite3_column_double(stmt_, column));
    case StorageClass::Text:
        return QVariant(text(column));
    case StorageClass::Blob: {
        const void* p = sqlite3_column_blob(stmt_, column);
        const int n = sqlite3_column_bytes(stmt_, column);
        return QVariant(QByteArray(static_cast<const char*>(p), n));
    }
    }
    return {};
}

qlonglong Statement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return QString::fromUtf8(p, n);
}

// ---- Connection --------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

namespace {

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

} // namespace

void Connection::open(const QString& path, const Options& options)
{
    close();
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
    db_ = db;
    path_ = path;
    sqlite3_extended_result_codes(db_, 0);
    try {
        busyTimeoutMs_ = options.busyTimeoutMs;
        busyRetryMs_ = std::max(options.busyRetryMs, options.busyTimeoutMs);
        if (busyRetryMs_ > 0)
            sqlite3_busy_handler(db_, &Connection::onBusy, this);
        if (options.readUncommitted)
            exec(u"PRAGMA read_uncommitted = 1"_s);
        // The first read: sqlite3_open_v2 succeeds on any file and looks at it lazily.
        // It also lets SQLite roll back a hot journal left by a crash in the
        // middle of a commit, which may have written the header of a larger
        // file than the one on disk: the truncation check comes after it.
        {
            Statement probe(*this, u"SELECT count(*) FROM sqlite_master"_s);
            probe.step();
        }
        if (!options.create)
            checkNotTruncated(path);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    versionQuery_.reset();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Connection::exec(const QString& sql)
{
    if (!db_)
        throw DbError(u"База данных не открыта"_s);
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : errorText(db_);
        sqlite3_free(err);
        throw DbError(msg, rc);
    }
}

qlonglong Connection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Connection::changes() const
{
    return sqlite3_changes(db_);
}

namespace {

std::function<void()>& busyNotifier()
{
    static std::function<void()> notifier;
    return notifier;
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

void Connection::setBusyNotifier(std::function<void()> notifier)
{
    busyNotifier() = std::move(notifier);
}

// SQLite's busy handler: count is 0 on the first call of a wait. Returning 0
// gives up (the statement fails with SQLITE_BUSY), 1 tries the lock again.
int Connection::onBusy(void* self, int count)
{
    auto* c = static_cast<Connection*>(self);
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

bool Connection::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

qlonglong Connection::changeCounter()
{
    if (!versionQuery_)
        versionQuery_ = std::make_unique<Statement>(*this, u"PRAGMA data_version"_s);
    Statement& st = *versionQuery_;
    noWait_ = true;
    struct Wait {
        bool& flag;
        ~Wait() { flag = false; }
    } wait{noWait_};
    const qlonglong version = st.step() ? st.int64(0) : 0;
    st.reset();
    return version;
}

bool Connection::tableExists(const QString& name)
{
    Statement st(*this, u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"_s);
    st.bind(1, name);
    return st.step();
}

namespace {

// A write refused because of the file or its folder (rather than by a lock).
bool refusedByTheFile(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_IOERR || primary == SQLITE_AUTH;
}

} // namespace

bool Connection::isWritable()
{
    if (!db_ || sqlite3_db_readonly(db_, "main") == 1)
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

namespace {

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
    if (!db)
        throw DbError(u"База данных не открыта"_s);
    auto* slot = new Fn(std::move(fn));
    const int rc =
        sqlite3_create_function_v2(db, name.toUtf8().constData(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, slot,
                                   call, nullptr, nullptr, [](void* p) { delete static_cast<Fn*>(p); });
    if (rc != SQLITE_OK)
        throw DbError(errorText(db), rc);
}

} // namespace

void Connection::registerFunction(const QString& name, Utf8Function fn)
{
    createFunction(db_, name, fn, callUtf8Function);
}

void Connection::registerFunction(const QString& name, TextFunction fn)
{
    createFunction(db_, name, std::move(fn), callTextFunction);
}

QString Connection::libraryVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

QString Connection::lastError() const
{
    return errorText(db_);
}

// ---- Transaction -------------------------------------------------------------

Transaction::Transaction(Connection& db, Kind kind) : db_(db)
{
    db_.exec(kind == Write ? u"BEGIN IMMEDIATE"_s : u"BEGIN"_s);
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.exec(u"ROLLBACK"_s);
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    db_.exec(u"COMMIT"_s);
    done_ = true;
}

} // namespace rt
