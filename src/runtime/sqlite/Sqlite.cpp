// The engine-agnostic connection, statement and transaction: each call goes
// to the engine of the database opened (a file or a server).

#include "runtime/sqlite/Sqlite.h"

#include "runtime/sqlite/Engine.h"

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

namespace {

[[noreturn]] void notOpen()
{
    throw DbError(u"База данных не открыта"_s);
}

} // namespace

// ---- Statement ---------------------------------------------------------------

Statement::Statement(Connection& db, const QString& sql)
{
    if (!db.isOpen())
        notOpen();
    e_ = db.engine().prepare(sql);
    if (!e_->readsOnly())
        writes_ = &db.writes_;
    runs_ = &db.runs_;
}

Statement::Statement(std::unique_ptr<engine::StatementEngine> e) : e_(std::move(e)) {}
Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, const QVariant& value)
{
    e_->bind(index, value);
    return *this;
}

bool Statement::step()
{
    if (writes_)
        ++*writes_;
    if (runs_ && !started_)
        ++*runs_;
    started_ = true;
    return e_->step();
}

void Statement::reset()
{
    started_ = false;
    e_->reset();
}

void Statement::exec()
{
    while (step()) {
    }
}

int Statement::columnCount() const
{
    return e_->columnCount();
}

QString Statement::columnName(int column) const
{
    return e_->columnName(column);
}

QString Statement::columnDeclType(int column) const
{
    return e_->columnDeclType(column);
}

StorageClass Statement::columnClass(int column) const
{
    return e_->columnClass(column);
}

QVariant Statement::value(int column) const
{
    switch (columnClass(column)) {
    case StorageClass::Null:
        return {};
    case StorageClass::Integer:
        return QVariant(int64(column));
    case StorageClass::Real:
        return QVariant(real(column));
    case StorageClass::Text:
        return QVariant(text(column));
    case StorageClass::Blob:
        return QVariant(bytes(column).toByteArray());
    }
    return {};
}

qlonglong Statement::int64(int column) const
{
    return e_->int64(column);
}

double Statement::real(int column) const
{
    return e_->real(column);
}

QString Statement::text(int column) const
{
    const QByteArrayView b = e_->bytes(column);
    return QString::fromUtf8(b.data(), b.size());
}

QByteArrayView Statement::bytes(int column) const
{
    return e_->bytes(column);
}

void Statement::readRow(Cell* cells, int count) const
{
    e_->readRow(cells, count);
}

bool Statement::readsOnly() const
{
    return e_->readsOnly();
}

bool Statement::hasTrailingText() const
{
    return e_->hasTrailingText();
}

sqlite3_stmt* Statement::handle() const
{
    return static_cast<sqlite3_stmt*>(e_->handle());
}

// ---- Connection --------------------------------------------------------------

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::open(const QString& path, const Options& options)
{
    close();
    e_ = engine::openFile(path, options);
    path_ = path;
}

void Connection::openServer(const QString& conninfo, const ServerOptions& options)
{
    close();
    e_ = engine::openServer(conninfo, options);
    path_ = serverDisplayName(conninfo);
}

void Connection::openServer(const QString& conninfo)
{
    openServer(conninfo, ServerOptions());
}

void Connection::openNamed(const QString& name, const Options& options)
{
    if (namesServer(name))
        openServer(name);
    else
        open(name, options);
}

bool Connection::namesServer(const QString& name)
{
    return name.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           name.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

QString Connection::serverDisplayName(const QString& conninfo)
{
    return engine::serverDisplayName(conninfo);
}

void Connection::close()
{
    e_.reset();
}

Connection::Kind Connection::kind() const
{
    return engine().kind();
}

QString Connection::columnType(ColumnType type) const
{
    return engine().columnType(type);
}

engine::ConnectionEngine& Connection::engine() const
{
    if (!e_)
        notOpen();
    return *e_;
}

void Connection::exec(const QString& sql)
{
    ++writes_;
    engine().exec(sql);
}

qlonglong Connection::lastInsertRowId() const
{
    return engine().lastInsertRowId();
}

int Connection::changes() const
{
    return engine().changes();
}

bool Connection::tableExists(const QString& name)
{
    return engine().tableExists(name);
}

QStringList Connection::tableNames()
{
    return engine().tableNames();
}

QStringList Connection::primaryKey(const QString& table)
{
    return engine().primaryKey(table);
}

qlonglong Connection::highestKeyEver(const QString& table, const QString& keyColumn)
{
    return engine().highestKeyEver(table, keyColumn);
}

void Connection::setHighestKey(const QString& table, const QString& keyColumn, qlonglong key)
{
    engine().setHighestKey(table, keyColumn, key);
}

bool Connection::hasKeyBook()
{
    return engine().hasKeyBook();
}

Statement Connection::keyBook()
{
    return Statement(*this, engine().keyBookQuery());
}

QString Connection::keyBookName()
{
    return engine::sqliteKeyBookName();
}

bool Connection::isWritable()
{
    return e_ && e_->isWritable();
}

bool Connection::inTransaction() const
{
    return e_ && e_->inTransaction();
}

qlonglong Connection::changeCounter()
{
    return engine().changeCounter();
}

void Connection::setBusyNotifier(std::function<void()> notifier)
{
    engine::busyNotifier() = std::move(notifier);
}

bool isBusyError(int code)
{
    const int primary = code & 0xFF;
    return primary == engine::Busy || primary == engine::Locked;
}

Connection::ScriptStatement Connection::compileScriptStatement(const char* text)
{
    return engine().compileScriptStatement(text);
}

qlonglong Connection::runScriptStatement()
{
    ++writes_;
    return engine().runScriptStatement();
}

bool Connection::isCompleteScript(const QByteArray& utf8)
{
    return engine::sqliteIsCompleteScript(utf8);
}

bool Connection::isKeyword(QByteArrayView word)
{
    return engine::sqliteIsKeyword(word);
}

void Connection::registerFunction(const QString& name, Utf8Function fn)
{
    engine().registerFunction(name, fn);
}

void Connection::registerFunction(const QString& name, TextFunction fn)
{
    engine().registerFunction(name, std::move(fn));
}

QString Connection::libraryVersion()
{
    return engine::sqliteLibraryVersion();
}

QString Connection::serverVersion() const
{
    return engine().serverVersion();
}

QString Connection::clientVersion() const
{
    return engine().clientVersion();
}

sqlite3* Connection::handle() const
{
    return e_ ? static_cast<sqlite3*>(e_->handle()) : nullptr;
}

QString Connection::lastError() const
{
    return e_ ? e_->lastError() : u"out of memory"_s;
}

// ---- Transaction -------------------------------------------------------------

Transaction::Transaction(Connection& db, Kind kind) : db_(db)
{
    // Beginning and ending a transaction change nothing of themselves: the
    // statements inside it count.
    db_.engine().begin(kind);
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            db_.engine().exec(u"ROLLBACK"_s);
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    db_.engine().exec(u"COMMIT"_s);
    done_ = true;
}

// ---- RowStream ---------------------------------------------------------------

QString quotedSqlName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', u"\"\""_s) + u'"';
}

RowStream::RowStream(Connection& db, const QString& table, const QStringList& columns)
    : columns_(int(columns.size()))
{
    if (!db.isOpen())
        notOpen();
    ++db.writes_;
    e_ = db.engine().streamRows(table, columns);
    if (e_)
        return;
    QStringList names;
    for (const QString& c : columns)
        names << quotedSqlName(c);
    const QStringList marks(columns.size(), u"?"_s);
    insert_.emplace(db, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quotedSqlName(table), names.join(u", "_s),
                                                                 marks.join(u", "_s)));
}

RowStream::~RowStream() = default;

void RowStream::add(const std::vector<QVariant>& row)
{
    if (e_) {
        e_->add(row.data(), int(row.size()));
        ++rows_;
        return;
    }
    if (int(row.size()) != columns_)
        throw DbError(u"В таблице столбцов %1, а в строке значений %2"_s.arg(columns_).arg(row.size()),
                      engine::Failed);
    try {
        insert_->reset();
        for (int c = 0; c < columns_; ++c)
            insert_->bind(c + 1, row[size_t(c)]);
        insert_->exec();
    } catch (const DbError&) {
        failedRow_ = rows_;
        throw;
    }
    ++rows_;
}

qlonglong RowStream::finish()
{
    return e_ ? e_->finish() : rows_;
}

qlonglong RowStream::failedRow() const
{
    return e_ ? e_->failedRow() : failedRow_;
}

} // namespace rt
