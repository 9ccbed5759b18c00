// The change log's table and the writing of its entries.
#include "data/ChangeLog.h"

#include "runtime/db/Dataset.h"

#include <QDateTime>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

// Values are kept as text whatever the column's type, so that one column
// holds them all; an empty value is NULL.
const char* const LogTable = R"(CREATE TABLE change_log (
    id %KEY%,
    changed_at TEXT,
    user_name TEXT,
    db_role TEXT,
    org_id INTEGER,
    org_code TEXT,
    org_name TEXT,
    table_name TEXT,
    row_id INTEGER,
    kind INTEGER,
    field TEXT,
    label TEXT,
    old_value TEXT,
    new_value TEXT
))";

const char* const LogIndex = "CREATE INDEX change_log_org_id ON change_log (org_id)";

bool isEmptyValue(const QVariant& v)
{
    return rt::storageClass(v) == rt::StorageClass::Null;
}

} // namespace

QString changeLogTable()
{
    return u"change_log"_s;
}

void createChangeLog(rt::Connection& db)
{
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db);
    db.exec(
        QString::fromUtf8(LogTable).replace(u"%KEY%"_s, db.columnType(rt::Connection::ColumnType::AutoKey)));
    db.exec(QString::fromUtf8(LogIndex));
    if (tx)
        tx->commit();
}

bool hasChangeLog(rt::Connection& db)
{
    return db.tableExists(changeLogTable());
}

QVariant loggedValue(const QVariant& value)
{
    switch (rt::storageClass(value)) {
    case rt::StorageClass::Null:
        return {};
    case rt::StorageClass::Real:
        return QString::number(value.toDouble(), 'g', 15);
    case rt::StorageClass::Blob:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        return value.toString();
    }
}

QString shownValue(const QVariant& logged)
{
    return isEmptyValue(logged) ? QString() : logged.toString();
}

QString ChangeLog::loginName()
{
    for (const char* name : {"LOGNAME", "USER", "USERNAME"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    if (const passwd* pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

// On a server the entry names the database role as well: a desktop login
// says little when several people share one machine's account.
QString ChangeLog::role()
{
    if (!role_) {
        role_ = QString();
        if (db_.kind() == rt::Connection::Kind::Server) {
            rt::Statement st(db_, u"SELECT current_user"_s);
            if (st.step())
                role_ = rt::asText(st.value(0));
        }
    }
    return *role_;
}

// Looked up once: a bulk import logs many rows, each asking for it.
const QString& ChangeLog::user()
{
    if (!user_)
        user_ = loginName();
    return *user_;
}

void ChangeLog::rowWritten(rt::Connection&, const rt::Dataset&, const rt::RowWrite& write)
{
    logWrite(write);
}

void ChangeLog::logWrite(const rt::RowWrite& w)
{
    const QVariantList& values = w.kind == rt::RowWrite::Kind::Delete ? w.before : w.after;
    const auto valueOf = [&](const QString& column) {
        const qsizetype i = w.columns.indexOf(column);
        return i >= 0 && i < values.size() ? values[i] : QVariant();
    };
    // The organisation the row belongs to, as it is now (as it was, for
    // the organisation's own deletion).
    QVariant orgId;
    QVariant orgCode;
    QVariant orgName;
    if (w.table == u"organisations") {
        orgId = w.key;
        orgCode = valueOf(u"code"_s);
        orgName = valueOf(u"shortname"_s);
    } else if (w.columns.contains(u"org_id"_s)) {
        orgId = valueOf(u"org_id"_s);
        if (!isEmptyValue(orgId)) {
            if (!org_)
                org_.emplace(db_, u"SELECT code, shortname FROM organisations WHERE id = ?"_s);
            rt::Statement& org = *org_;
            org.reset();
            org.bind(1, orgId);
            if (org.step()) {
                orgCode = org.value(0);
                orgName = org.value(1);
            }
            org.reset();
        }
    }

    const QString when = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const QString& user = this->user();
    const QString dbRole = role();
    if (!insert_)
        insert_.emplace(db_, u"INSERT INTO change_log (changed_at, user_name, db_role, org_id, org_code, "
                             u"org_name, table_name, row_id, kind, field, label, old_value, new_value) "
                             u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    rt::Statement& st = *insert_;
    const ChangeKind kind = w.kind == rt::RowWrite::Kind::Insert   ? ChangeKind::Insert
                            : w.kind == rt::RowWrite::Kind::Delete ? ChangeKind::Delete
                                                                   : ChangeKind::Update;
    for (int i : w.written) {
        const QString& column = w.columns[i];
        // The key and the link to the organisation are no fields of the card.
        if (column == u"id" || (column == u"org_id" && w.table != u"organisations"))
            continue;
        const QVariant before = w.before.value(i);
        const QVariant after = w.after.value(i);
        // An insert logs its non-empty fields, a delete every field it held.
        const QVariant oldText = loggedValue(before);
        const QVariant newText = loggedValue(after);
        if (oldText == newText)
            continue;
        st.reset();
        st.bind(1, when).bind(2, user).bind(3, dbRole.isEmpty() ? QVariant() : QVariant(dbRole));
        st.bind(4, orgId).bind(5, loggedValue(orgCode)).bind(6, loggedValue(orgName));
        st.bind(7, w.table).bind(8, w.key).bind(9, qlonglong(kind));
        st.bind(10, column).bind(11, fieldLabel(w.table, column));
        st.bind(12, oldText).bind(13, newText);
        st.exec();
    }
    st.reset();
}

void ChangeLog::logRowsDeleting(const QString& table, const QString& column, const QVariant& value)
{
    // Names of the program's own tables and columns, never outside text.
    rt::Statement rows(db_, u"SELECT * FROM "_s + table + u" WHERE "_s + column + u" = ?"_s);
    rows.bind(1, value);
    QStringList columns;
    for (int i = 0; i < rows.columnCount(); ++i)
        columns << rows.columnName(i);
    QList<rt::RowWrite> writes;
    while (rows.step()) {
        rt::RowWrite w;
        w.kind = rt::RowWrite::Kind::Delete;
        w.table = table;
        w.columns = columns;
        for (int i = 0; i < columns.size(); ++i) {
            w.before << rows.value(i);
            w.written << i;
        }
        w.key = w.before.value(int(columns.indexOf(u"id"_s)));
        writes << w;
    }
    for (const rt::RowWrite& w : std::as_const(writes))
        logWrite(w);
}

void ChangeLog::logInserted(const QString& table, const QStringList& columns, qlonglong from, qlonglong to)
{
    QStringList fields;
    const bool own = table == u"organisations";
    for (const QString& column : columns)
        if (column != u"id" && (column != u"org_id" || own) && !fields.contains(column))
            fields << column;
    if (fields.isEmpty() || from > to)
        return;
    // One pass over the rows, each joined with the list of fields. No order
    // is asked for, as sorting the entries cost as much as writing them: on a
    // file the rows come by id, a row's entries together in the order of the
    // fields, as a post writes them. Names of the program's own tables and
    // columns, never outside text.
    const QString source =
        own ? u"organisations r"_s : table + u" r LEFT JOIN organisations o ON o.id = r.org_id"_s;
    const QString org = own ? u"r.id AS org_id, r.code AS org_code, r.shortname AS org_name"_s
                            : u"r.org_id AS org_id, o.code AS org_code, o.shortname AS org_name"_s;
    QStringList list, cases;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        list << u"SELECT %1 AS n, CAST(? AS TEXT) AS field, CAST(? AS TEXT) AS label"_s.arg(i);
        cases << u"WHEN %1 THEN CAST(r.\"%2\" AS TEXT)"_s.arg(i).arg(fields[i]);
    }
    const QString sql =
        u"INSERT INTO change_log (changed_at, user_name, db_role, org_id, org_code, org_name, table_name, "
        u"row_id, kind, field, label, old_value, new_value) "
        u"SELECT ?, ?, ?, e.org_id, e.org_code, e.org_name, ?, e.row_id, %1, e.field, e.label, NULL, e.value "
        u"FROM (SELECT r.id AS row_id, %2, f.n AS n, f.field AS field, f.label AS label, CASE f.n %3 END AS "
        u"value FROM %4 CROSS JOIN (%5) f WHERE r.id BETWEEN ? AND ?) e "
        u"WHERE e.value IS NOT NULL"_s.arg(QString::number(int(ChangeKind::Insert)), org, cases.join(u' '),
                                           source, list.join(u" UNION ALL "_s));
    rt::Statement st(db_, sql);
    int p = 0;
    const QString dbRole = role();
    st.bind(++p, QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    st.bind(++p, user());
    st.bind(++p, dbRole.isEmpty() ? QVariant() : QVariant(dbRole));
    st.bind(++p, table);
    for (const QString& field : std::as_const(fields)) {
        st.bind(++p, field);
        st.bind(++p, fieldLabel(table, field));
    }
    st.bind(++p, from);
    st.bind(++p, to);
    st.exec();
}

ChangeLog::Snapshot ChangeLog::snapshot(const QString& table, const QVariant& key)
{
    Snapshot s{table, key, {}, {}};
    rt::Statement st(db_, u"SELECT * FROM "_s + table + u" WHERE id = ?"_s);
    st.bind(1, key);
    for (int i = 0; i < st.columnCount(); ++i)
        s.columns << st.columnName(i);
    if (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i)
            s.values << st.value(i);
    }
    return s;
}

void ChangeLog::logSince(const Snapshot& before)
{
    const Snapshot now = snapshot(before.table, before.key);
    rt::RowWrite w;
    w.table = before.table;
    w.key = before.key;
    w.columns = now.columns;
    w.before = before.values;
    w.after = now.values;
    if (before.values.isEmpty() && now.values.isEmpty())
        return;
    w.kind = before.values.isEmpty() ? rt::RowWrite::Kind::Insert
             : now.values.isEmpty()  ? rt::RowWrite::Kind::Delete
                                     : rt::RowWrite::Kind::Update;
    for (int i = 0; i < now.columns.size(); ++i)
        w.written << i;
    logWrite(w);
}

} // namespace data
