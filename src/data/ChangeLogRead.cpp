// Reading the change log, and undoing what it recorded: a value put back,
// a deleted organisation stored again.
#include "data/ChangeLog.h"

#include "runtime/core/Error.h"
#include "runtime/db/Dataset.h"

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

const QString Columns =
    u"id, changed_at, user_name, db_role, org_id, org_code, org_name, table_name, row_id, "
    u"kind, field, label, old_value, new_value"_s;

ChangeEntry entryOf(const rt::Statement& st)
{
    ChangeEntry e;
    e.id = st.int64(0);
    e.when = rt::asText(st.value(1));
    e.user = rt::asText(st.value(2));
    e.role = rt::asText(st.value(3));
    e.orgId = st.value(4);
    e.orgCode = rt::asText(st.value(5));
    e.orgName = rt::asText(st.value(6));
    e.table = rt::asText(st.value(7));
    e.rowId = st.value(8);
    e.kind = ChangeKind(rt::asInt(st.value(9)));
    e.field = rt::asText(st.value(10));
    e.label = rt::asText(st.value(11));
    e.oldValue = st.value(12);
    e.newValue = st.value(13);
    return e;
}

QString keyColumnOf(rt::Connection& db, const QString& table)
{
    const QStringList key = db.primaryKey(table);
    return key.size() == 1 ? key[0] : u"id"_s;
}

// A logged text as a value of a column of the declared type.
QVariant typedValue(const QVariant& logged, const QString& declType)
{
    if (rt::storageClass(logged) == rt::StorageClass::Null)
        return {};
    const QString type = declType.toUpper();
    bool ok = false;
    if (type.contains(u"INT"_s)) {
        const qlonglong n = logged.toString().toLongLong(&ok);
        if (ok)
            return n;
    } else if (type.contains(u"REAL"_s) || type.contains(u"DOUB"_s) || type.contains(u"FLOA"_s) ||
               type.contains(u"NUMER"_s)) {
        const double x = logged.toString().toDouble(&ok);
        if (ok)
            return x;
    }
    return logged.toString();
}

// The row of table whose key is rowId: its columns, their declared types and
// values; false when it is not stored.
struct StoredRow {
    QStringList columns;
    QStringList types;
    QVariantList values;
};

bool readRow(rt::Connection& db, const QString& table, const QString& key, const QVariant& rowId,
             StoredRow& row)
{
    rt::Statement st(db, u"SELECT * FROM "_s + table + u" WHERE "_s + key + u" = ?"_s);
    st.bind(1, rowId);
    for (int i = 0; i < st.columnCount(); ++i) {
        row.columns << st.columnName(i);
        row.types << st.columnDeclType(i);
    }
    if (!st.step())
        return false;
    for (int i = 0; i < st.columnCount(); ++i)
        row.values << st.value(i);
    return true;
}

void checkTable(const QString& table)
{
    // Table and column names come from the log: only the register's own are used.
    if (!loggedTables().contains(table))
        throw rt::Error(u"В журнале изменений неизвестная таблица: %1"_s.arg(table));
}

// Stores again the row of table whose last logged change was its deletion,
// with the values that deletion logged. False when it is stored already.
bool restoreRow(rt::Connection& db, ChangeLog& log, const QString& table, const QVariant& rowId)
{
    checkTable(table);
    const QString key = keyColumnOf(db, table);
    StoredRow row;
    if (readRow(db, table, key, rowId, row))
        return false;
    rt::Statement last(db, u"SELECT id, org_id FROM change_log WHERE id = (SELECT MAX(id) FROM change_log "
                           u"WHERE table_name = ? AND row_id = ? AND kind = ?)"_s);
    last.bind(1, table).bind(2, rowId).bind(3, qlonglong(ChangeKind::Delete));
    if (!last.step())
        throw rt::Error(u"Удаление этой записи в журнале изменений не записано"_s);
    rt::Statement fields(db,
                         u"SELECT field, old_value FROM change_log WHERE table_name = ? AND row_id = ? "
                         u"AND kind = ? AND changed_at = (SELECT changed_at FROM change_log WHERE id = ?) "
                         u"ORDER BY id"_s);
    fields.bind(1, table).bind(2, rowId).bind(3, qlonglong(ChangeKind::Delete)).bind(4, last.value(0));
    QVariantList values(row.columns.size());
    const qsizetype keyAt = row.columns.indexOf(key);
    if (keyAt >= 0)
        values[keyAt] = rowId;
    // A list's row belongs to the organisation its entries name.
    const qsizetype linkAt = row.columns.indexOf(u"org_id"_s);
    if (linkAt >= 0 && table != u"organisations")
        values[linkAt] = last.value(1);
    while (fields.step()) {
        const qsizetype i = row.columns.indexOf(rt::asText(fields.value(0)));
        if (i >= 0)
            values[i] = typedValue(fields.value(1), row.types[i]);
    }
    QStringList names;
    QStringList marks;
    rt::RowWrite w;
    w.kind = rt::RowWrite::Kind::Insert;
    w.table = table;
    w.key = rowId;
    w.columns = row.columns;
    w.after = values;
    for (int i = 0; i < row.columns.size(); ++i) {
        if (rt::storageClass(values[i]) == rt::StorageClass::Null)
            continue;
        names << row.columns[i];
        marks << u"?"_s;
        w.written << i;
    }
    rt::Statement insert(db, u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s +
                                 marks.join(u", "_s) + u")"_s);
    int p = 1;
    for (int i : std::as_const(w.written))
        insert.bind(p++, values[i]);
    insert.exec();
    log.logWrite(w);
    return true;
}

} // namespace

QList<ChangeEntry> readChanges(rt::Connection& db, const ChangeFilter& filter)
{
    QStringList where;
    QVariantList values;
    if (filter.orgId.isValid()) {
        where << u"org_id = ?"_s;
        values << filter.orgId;
    }
    if (!filter.orgCode.isEmpty()) {
        where << u"org_code = ?"_s;
        values << filter.orgCode;
    }
    if (!filter.field.isEmpty()) {
        where << u"table_name = ? AND field = ?"_s;
        values << filter.table << filter.field;
    }
    if (filter.from.isValid()) {
        where << u"changed_at >= ?"_s;
        values << filter.from.toString(u"yyyy-MM-dd"_s);
    }
    if (filter.to.isValid()) {
        where << u"changed_at < ?"_s;
        values << filter.to.addDays(1).toString(u"yyyy-MM-dd"_s);
    }
    rt::Statement st(db, u"SELECT "_s + Columns + u" FROM change_log"_s +
                             (where.isEmpty() ? QString() : u" WHERE "_s + where.join(u" AND "_s)) +
                             u" ORDER BY id DESC"_s);
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    QList<ChangeEntry> entries;
    while (st.step())
        entries << entryOf(st);
    return entries;
}

QList<LoggedField> loggedFields(rt::Connection& db, const QVariant& orgId)
{
    rt::Statement st(db, u"SELECT DISTINCT table_name, field, label FROM change_log"_s +
                             (orgId.isValid() ? u" WHERE org_id = ?"_s : QString()));
    if (orgId.isValid())
        st.bind(1, orgId);
    QList<LoggedField> fields;
    while (st.step())
        fields << LoggedField{rt::asText(st.value(0)), rt::asText(st.value(1)), rt::asText(st.value(2))};
    std::sort(fields.begin(), fields.end(), [](const LoggedField& a, const LoggedField& b) {
        return std::tie(a.label, a.table, a.field) < std::tie(b.label, b.table, b.field);
    });
    return fields;
}

void revertChange(rt::Connection& db, ChangeLog& log, const ChangeEntry& entry)
{
    checkTable(entry.table);
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db, rt::Transaction::Write);
    if (entry.kind == ChangeKind::Delete) {
        if (entry.table == u"organisations")
            restoreOrganisation(db, log, rt::asInt(entry.rowId));
        else if (!restoreRow(db, log, entry.table, entry.rowId))
            throw rt::Error(u"Запись уже восстановлена"_s);
        if (tx)
            tx->commit();
        return;
    }
    const QString key = keyColumnOf(db, entry.table);
    StoredRow row;
    if (!readRow(db, entry.table, key, entry.rowId, row))
        throw rt::Error(u"Запись, в которой было это изменение, удалена; значение вернуть нельзя"_s);
    const qsizetype i = row.columns.indexOf(entry.field);
    if (i < 0)
        throw rt::Error(u"В таблице %1 нет поля %2"_s.arg(entry.table, entry.field));
    rt::RowWrite w;
    w.kind = rt::RowWrite::Kind::Update;
    w.table = entry.table;
    w.key = entry.rowId;
    w.columns = row.columns;
    w.before = row.values;
    w.after = row.values;
    w.after[i] = typedValue(entry.oldValue, row.types[i]);
    w.written = {int(i)};
    rt::Statement update(db, u"UPDATE "_s + entry.table + u" SET "_s + entry.field + u" = ? WHERE "_s + key +
                                 u" = ?"_s);
    update.bind(1, w.after[i]).bind(2, entry.rowId);
    update.exec();
    log.logWrite(w);
    if (tx)
        tx->commit();
}

QList<DeletedOrganisation> deletedOrganisations(rt::Connection& db)
{
    rt::Statement st(db, u"SELECT org_id, MAX(org_code), MAX(org_name), MAX(changed_at) FROM change_log "
                         u"WHERE table_name = 'organisations' AND kind = ? "
                         u"AND org_id NOT IN (SELECT id FROM organisations) "
                         u"GROUP BY org_id ORDER BY MAX(changed_at) DESC, org_id"_s);
    st.bind(1, qlonglong(ChangeKind::Delete));
    QList<DeletedOrganisation> list;
    while (st.step())
        list << DeletedOrganisation{st.int64(0), rt::asText(st.value(1)), rt::asText(st.value(2)),
                                    rt::asText(st.value(3))};
    return list;
}

void restoreOrganisation(rt::Connection& db, ChangeLog& log, qlonglong orgId)
{
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db, rt::Transaction::Write);
    if (!restoreRow(db, log, u"organisations"_s, orgId))
        throw rt::Error(u"Организация уже есть в реестре"_s);
    // The detail rows deleted with it: their deletion was logged with the
    // organisation's, at the same time.
    rt::Statement details(
        db, u"SELECT DISTINCT table_name, row_id FROM change_log WHERE org_id = ? AND kind = ? "
            u"AND table_name <> 'organisations' AND changed_at = (SELECT MAX(changed_at) "
            u"FROM change_log WHERE table_name = 'organisations' AND row_id = ? AND kind = ?)"_s);
    details.bind(1, orgId)
        .bind(2, qlonglong(ChangeKind::Delete))
        .bind(3, orgId)
        .bind(4, qlonglong(ChangeKind::Delete));
    QList<QPair<QString, QVariant>> rows;
    while (details.step())
        rows << qMakePair(rt::asText(details.value(0)), details.value(1));
    for (const auto& [table, rowId] : std::as_const(rows))
        restoreRow(db, log, table, rowId);
    if (tx)
        tx->commit();
}

} // namespace data
