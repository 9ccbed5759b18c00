#include "data/DBModUnit.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/NameRules.h"
#include "data/Schema.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/ini/IniFile.h"

#include <QDate>
#include <QDir>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

rt::IniFile* SettingsFile = nullptr;
quint16 CurrentYear = 0;

int TDBModData::ConnectFailedDelayMs = 1200;
int TDBModData::BusyRetryMs = 5000;
int TDBModData::FirstRows = 2000;
bool TDBModData::OpenReadOnly = false;

void TakeCurrentYear()
{
    CurrentYear = quint16(QDate::currentDate().year());
}

QString my_lower(const QVariant& value)
{
    if (rt::storageClass(value) == rt::StorageClass::Null)
        return QString();
    return value.toString().toLower();
}

rt::SqlDumpWriter::Options TDumpComponent::ScriptOptions()
{
    rt::SqlDumpWriter::Options options;
    options.dataAccessName = u"Talven data access"_s;
    options.dataAccessVersion = u"1.0"_s;
    // Both the program and talven-admin write the script's checksum beside it.
    options.checksumFile = true;
    // The folded names are made again from the names after a restore.
    options.leftOut << data::nameFoldsTable();
    return options;
}

void TDumpComponent::WriteBackup(const QString& fileName, rt::Progress* progress)
{
    rt::SqlDumpWriter::Options options = ScriptOptions();
    options.progress = progress;
    // The header names the database as the connection is configured: the
    // file's name, or the server (empty: as the connection names it).
    if (connection_.kind() == rt::Connection::Kind::File)
        options.databaseName = u"talvendata.sdb"_s;
    rt::SqlDumpWriter(options).write(connection_, fileName);
}

TDBModData::TDBModData(QObject* parent, rt::Connection::PasswordFunction askPassword)
    : QObject(parent), AskPassword(std::move(askPassword)),
      changeLog_(std::make_unique<data::ChangeLog>(myServer)),
      nameFolds_(std::make_unique<data::NameFoldKeeper>())
{
    myOrgs = makeDataset(u"SELECT * FROM organisations"_s, srcOrgs);
    // A large register shows its first rows and its count at once; the rest
    // is read while the user looks at them.
    myOrgs->setFirstRows(FirstRows);
    // The list holds the columns it shows, colours its rows by and orders the
    // code by; a row's other columns are read when the card (or a command)
    // asks for them.
    myOrgs->setBulkColumns({u"id"_s, u"code"_s, u"shortname"_s, u"date_description"_s,
                            u"year_description_ls"_s, u"date_movement"_s, u"year_transfer_ls"_s,
                            u"nextcheck"_s, u"date_nomenclature"_s, u"store_years"_s, u"branch"_s,
                            u"subbranch"_s, u"num"_s});
    // Not myOrgs->setKeyOrder(true): on a server an order by key makes the
    // server sort every row before it sends the first, and the first rows of
    // a million-row list came after 2.3 s instead of 0.1 s. Unsorted, the list
    // follows the server's storage order.
    myDocs = makeDataset(u"SELECT * FROM documents"_s, srcDocs);
    myVisors = makeDataset(u"SELECT * FROM supervisors"_s, srcVisors);
    myBranch = makeDataset(u"SELECT id, title, code, parent_id FROM branches"_s, srcBranch);
    myNames = makeDataset(u"SELECT * FROM names"_s, srcNames);
    myChecks = makeDataset(u"SELECT * FROM events"_s, srcChecks);
    myLosses = makeDataset(u"SELECT * FROM losses"_s, srcLosses);
    mySeminars = makeDataset(u"SELECT * FROM seminars"_s, srcSeminars);

    linkDetail(myDocs, u"Текущие документы"_s);
    linkDetail(myNames, u"Переименования"_s);
    linkDetail(myChecks, u"Проверки"_s);
    linkDetail(myLosses, u"Утраты документов"_s);
    linkDetail(mySeminars, u"Семинары"_s);
    myOrgs->setRowSubjectHandler([this] { return u"Организация "_s + OrgSubject(); });
    myVisors->setRowSubjectHandler(
        [this] { return u"Куратор «"_s + rt::asText(myVisors->value(u"name"_s)) + u"»"_s; });
    myDocs->setOrder(u"doctype"_s);
    myVisors->setOrder(u"name"_s);
    myBranch->setOrder(u"id"_s);

    // The datasets run these handlers themselves, so an error they raise
    // reaches the command that appended or posted the row.
    myOrgs->setNewRecordHandler([this] { myOrgsNewRecord(); });
    myChecks->setAfterPostHandler([this] { myChecksAfterPost(); });
    myOrgs->setBeforeWriteHandler([this] { myOrgsBeforeWrite(); });

    DataModuleCreate();
}

TDBModData::~TDBModData()
{
    if (SettingsFile) {
        delete SettingsFile;
        SettingsFile = nullptr;
    }
    // The datasets are children of this object and go first; the connection
    // (a member) closes after them.
    const auto children = findChildren<rt::Dataset*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

rt::Dataset* TDBModData::makeDataset(const QString& sql, rt::DataSource*& source)
{
    auto* ds = new rt::Dataset(myServer, sql, this);
    source = new rt::DataSource(ds, this);
    return ds;
}

void TDBModData::linkDetail(rt::Dataset* detail, const QString& title)
{
    detail->setMasterSource(srcOrgs, u"id"_s, u"org_id"_s);
    detail->setRowSubjectHandler(
        [this, title] { return u"Запись списка «"_s + title + u"» организации "_s + OrgSubject(); });
}

QString TDBModData::OrgSubject() const
{
    const QString code = rt::asText(myOrgs->value(u"code"_s));
    const QString name = rt::asText(myOrgs->value(u"shortname"_s));
    return u"«"_s + (code.isEmpty() ? name : code + u' ' + name) + u"»"_s;
}

void TDBModData::DataModuleCreate()
{
    delete SettingsFile;
    SettingsFile = new rt::IniFile(QDir::current().filePath(u"talven.ini"_s));

    rt::Connection::Options options;
    options.busyTimeoutMs = 125;
    // Past the first 125 ms the wait goes on, with a busy cursor, before
    // the command fails and the user is asked whether to try again.
    options.busyRetryMs = BusyRetryMs;
    options.sharedCache = true;
    options.readUncommitted = true;
    options.readOnly = OpenReadOnly;
    // [DATABASE] server names a database server (a libpq connection string
    // or a postgresql:// URI, never with its password); without it the
    // register is the file in the working directory.
    const QString server = SettingsFile->readString(u"DATABASE"_s, u"server"_s, QString()).trimmed();
    ConnectProblem.clear();
    try {
        if (server.isEmpty()) {
            myServer.open(QDir::current().filePath(u"talvendata.sdb"_s), options);
        } else {
            // The same waits for another program's write lock as on a file.
            rt::Connection::ServerOptions serverOptions;
            serverOptions.password = AskPassword;
            serverOptions.busyTimeoutMs = options.busyTimeoutMs;
            serverOptions.busyRetryMs = options.busyRetryMs;
            myServer.openServer(server, serverOptions);
        }
        // A file that opens but lacks the register's tables is no database of ours.
        for (const QString& table : data::requiredTables()) {
            if (!myServer.tableExists(table))
                throw rt::DbError(u"no such table: "_s + table);
        }
    } catch (const rt::Error& e) {
        // Not shown here: the main window reports ConnectFailed when it is shown.
        if (!server.isEmpty() && !myServer.isOpen())
            ConnectProblem = e.message();
        myServer.close();
    }
    if (!myServer.isOpen()) {
        if (ConnectFailedDelayMs > 0)
            QThread::msleep(ulong(ConnectFailedDelayMs));
        ConnectFailed = true;
    } else {
        for (rt::Dataset* detail : {myDocs, myNames, myChecks, myLosses, mySeminars})
            detail->setKeyColumn(rowKeyOf(detail->tableName()));
        myServer.registerFunction(u"my_lower"_s, [](const QVariant& v) { return QVariant(my_lower(v)); });
        data::registerNameFunctions(myServer);
        ReadOnly = !myServer.isWritable();
        HasChangeLog = data::hasChangeLog(myServer);
        if (HasChangeLog) {
            for (rt::Dataset* ds :
                 {myOrgs, myDocs, myVisors, myBranch, myNames, myChecks, myLosses, mySeminars})
                ds->setWriteObserver(changeLog_.get());
        }
        HasNameFolds = data::hasNameFolds(myServer);
        // The table dropped by hand, its triggers left: every name stored
        // would fail on them. What is left goes, and the register is one
        // without folded names (talven-admin upgrade makes them again).
        if (!HasNameFolds && !ReadOnly && data::hasOrphanNameFoldTriggers(myServer)) {
            try {
                data::dropNameFoldTriggers(myServer);
            } catch (const rt::Error& e) {
                // Nothing could be stored: the windows offer no command that writes.
                ReadOnly = true;
                ReadOnlyReason =
                    u"таблица %1 удалена, а её триггеры остались, и убрать их не удалось (%2)"_s.arg(
                        data::nameFoldsTable(), e.message());
            }
        }
        if (HasNameFolds) {
            nameFolds_->setNext(HasChangeLog ? changeLog_.get() : nullptr);
            for (rt::Dataset* ds : {myOrgs, myNames})
                ds->setWriteObserver(nameFolds_.get());
        }
    }

    DefaultProfile = quint8(SettingsFile->readInteger(u"COMMON"_s, u"profile"_s, 2) & 0xFF);
}

// The row key of a detail table is its one primary key column, whatever its
// name: the register may have been made by another tool. "id" when the table
// has none (or several).
QString TDBModData::rowKeyOf(const QString& table)
{
    const QStringList key = myServer.primaryKey(table);
    return key.size() == 1 ? key[0] : u"id"_s;
}

void TDBModData::ensureOpen(rt::Dataset* ds)
{
    if (!ds->isOpen())
        ds->open();
}

QString TDBModData::NameSearchCondition(const QString& text) const
{
    if (!HasNameFolds)
        return data::nameSearchCondition(text);
    return data::keptNameSearchCondition(text, myServer.kind() == rt::Connection::Kind::Server);
}

// ---- Look-ups ------------------------------------------------------------------

QStringList TDBModData::GetVisorNames()
{
    ensureOpen(myVisors);
    QStringList names;
    const int col = myVisors->columnIndex(u"name"_s);
    for (int row = 0; row < myVisors->recordCount(); ++row)
        names << rt::asText(myVisors->value(row, col));
    return names;
}

int TDBModData::GetVisorId(const QString& name)
{
    ensureOpen(myVisors);
    // Exact comparison: names that differ only in letter case are different people.
    const QVariant id = myVisors->lookup(u"name"_s, name, u"id"_s);
    return int(rt::asInt(id));
}

int TDBModData::CountVisorOrgs(const QVariant& visorId)
{
    if (rt::storageClass(visorId) == rt::StorageClass::Null)
        return 0;
    rt::Statement query(myServer, u"SELECT COUNT(*) FROM organisations WHERE kurator_id = ?"_s);
    query.bind(1, visorId);
    return query.step() ? int(query.int64(0)) : 0;
}

bool TDBModData::LocateOrgByName(const QString& text)
{
    if (!myOrgs->filter().isEmpty())
        myOrgs->setFilter(QString());
    const auto order = myOrgs->order();
    if (order.size() != 1 || order.first().column != u"shortname" || order.first().descending)
        myOrgs->setOrder(u"shortname"_s);
    return myOrgs->locate(u"shortname"_s, text, rt::Dataset::CaseInsensitive | rt::Dataset::PartialKey);
}

// ---- Record rules ----------------------------------------------------------------

void TDBModData::myOrgsNewRecord()
{
    myOrgs->setValue(u"profile"_s, qlonglong(DefaultProfile));
    myOrgs->setValue(u"doctypes"_s, qlonglong(3));
}

namespace {

// Dates are stored as yyyy-mm-dd text, possibly followed by a time of day.
QDate storedDate(const QVariant& v)
{
    if (rt::storageClass(v) == rt::StorageClass::Null)
        return {};
    return QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
}

} // namespace

void TDBModData::myChecksAfterPost()
{
    const QVariant result = myChecks->value(u"result"_s);
    if (rt::storageClass(result) == rt::StorageClass::Null)
        return;
    const QDate d = storedDate(myChecks->value(u"date"_s));
    // A check with a result but no date says nothing about when the latest
    // check took place: nextcheck stays as it is.
    if (!d.isValid())
        return;
    const QDate next = storedDate(myOrgs->value(u"nextcheck"_s));
    if (next.isValid() && !(next < d))
        return;
    if (!myOrgs->isEditing())
        myOrgs->edit();
    myOrgs->setValue(u"nextcheck"_s, d.toString(u"yyyy-MM-dd"_s));
}
