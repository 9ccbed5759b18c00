// The kept folded names and their upkeep.
#include "data/NameFolds.h"

#include "data/NameRules.h"

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace data {

namespace {

// kind 0: the current name of the organisation row_id (org_id the same);
// kind 1: the former name of the names row row_id. source is the name as
// stored, folded its fold or NULL while it is not folded yet. No column is
// named as one of organisations, so that the search's condition names the
// list's columns without naming its table.
const char* const FoldsTable = R"(CREATE TABLE IF NOT EXISTS name_folds (
    kind INTEGER NOT NULL,
    row_id INTEGER NOT NULL,
    org_id INTEGER,
    source TEXT,
    folded TEXT,
    PRIMARY KEY (kind, row_id)
))";

const char* const FoldsIndex = "CREATE INDEX IF NOT EXISTS name_folds_org_id ON name_folds (org_id)";

// The database keeps a row for every name whoever writes it (the sqlite3
// shell, an older version of the program): a file's triggers leave a changed
// name unfolded (a file has no fold of its own), a server's fold it.
const char* const FileTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS name_folds_org_insert AFTER INSERT ON organisations BEGIN "
    "INSERT OR REPLACE INTO name_folds VALUES (0, NEW.id, NEW.id, NEW.shortname, NULL); END",
    "CREATE TRIGGER IF NOT EXISTS name_folds_org_update AFTER UPDATE OF id, shortname ON organisations BEGIN "
    "DELETE FROM name_folds WHERE kind = 0 AND row_id = OLD.id; "
    "INSERT OR REPLACE INTO name_folds VALUES (0, NEW.id, NEW.id, NEW.shortname, NULL); END",
    "CREATE TRIGGER IF NOT EXISTS name_folds_org_delete AFTER DELETE ON organisations BEGIN "
    "DELETE FROM name_folds WHERE kind = 0 AND row_id = OLD.id; END",
    "CREATE TRIGGER IF NOT EXISTS name_folds_names_insert AFTER INSERT ON names BEGIN "
    "INSERT OR REPLACE INTO name_folds VALUES (1, NEW.id, NEW.org_id, NEW.fullname, NULL); END",
    "CREATE TRIGGER IF NOT EXISTS name_folds_names_update AFTER UPDATE OF id, org_id, fullname ON names "
    "BEGIN "
    "DELETE FROM name_folds WHERE kind = 1 AND row_id = OLD.id; "
    "INSERT OR REPLACE INTO name_folds VALUES (1, NEW.id, NEW.org_id, NEW.fullname, NULL); END",
    "CREATE TRIGGER IF NOT EXISTS name_folds_names_delete AFTER DELETE ON names BEGIN "
    "DELETE FROM name_folds WHERE kind = 1 AND row_id = OLD.id; END",
};

const char* const ServerTriggers[] = {
    R"(CREATE OR REPLACE FUNCTION name_folds_keep() RETURNS trigger LANGUAGE plpgsql AS $keep$
BEGIN
    IF TG_TABLE_NAME = 'organisations' THEN
        IF TG_OP <> 'INSERT' THEN
            DELETE FROM name_folds WHERE kind = 0 AND row_id = OLD.id;
        END IF;
        IF TG_OP <> 'DELETE' THEN
            INSERT INTO name_folds VALUES (0, NEW.id, NEW.id, NEW.shortname, name_fold(NEW.shortname))
                ON CONFLICT (kind, row_id) DO UPDATE SET org_id = EXCLUDED.org_id,
                source = EXCLUDED.source, folded = EXCLUDED.folded;
        END IF;
    ELSE
        IF TG_OP <> 'INSERT' THEN
            DELETE FROM name_folds WHERE kind = 1 AND row_id = OLD.id;
        END IF;
        IF TG_OP <> 'DELETE' THEN
            INSERT INTO name_folds VALUES (1, NEW.id, NEW.org_id, NEW.fullname, name_fold(NEW.fullname))
                ON CONFLICT (kind, row_id) DO UPDATE SET org_id = EXCLUDED.org_id,
                source = EXCLUDED.source, folded = EXCLUDED.folded;
        END IF;
    END IF;
    RETURN NULL;
END
$keep$)",
    "CREATE OR REPLACE TRIGGER name_folds_org AFTER INSERT OR DELETE OR UPDATE OF id, shortname ON "
    "organisations "
    "FOR EACH ROW EXECUTE FUNCTION name_folds_keep()",
    "CREATE OR REPLACE TRIGGER name_folds_names AFTER INSERT OR DELETE OR UPDATE OF id, org_id, fullname ON "
    "names "
    "FOR EACH ROW EXECUTE FUNCTION name_folds_keep()",
};

const char* const FoldAll[] = {
    "DELETE FROM name_folds",
    "INSERT INTO name_folds (kind, row_id, org_id, source, folded) "
    "SELECT 0, id, id, shortname, name_fold(shortname) FROM organisations",
    "INSERT INTO name_folds (kind, row_id, org_id, source, folded) "
    "SELECT 1, id, org_id, fullname, name_fold(fullname) FROM names",
};

void inTransaction(rt::Connection& db, const std::function<void()>& work)
{
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db, rt::Transaction::Write);
    work();
    if (tx)
        tx->commit();
}

bool wrote(const rt::RowWrite& write, const QStringList& columns)
{
    if (write.kind != rt::RowWrite::Kind::Update)
        return true;
    for (const int c : write.written)
        if (columns.contains(write.columns.value(c), Qt::CaseInsensitive))
            return true;
    return false;
}

QVariant columnValue(const rt::RowWrite& write, const QVariantList& values, const QString& column)
{
    const qsizetype i = write.columns.indexOf(column);
    return i >= 0 && i < values.size() ? values.at(i) : QVariant();
}

qlonglong count(rt::Connection& db, const QString& sql)
{
    rt::Statement st(db, sql);
    return st.step() ? st.int64(0) : 0;
}

// The triggers of the table there are.
qlonglong triggerCount(rt::Connection& db)
{
    if (db.kind() == rt::Connection::Kind::Server)
        return count(db, u"SELECT count(*) FROM pg_trigger WHERE tgname IN ('name_folds_org', "
                         u"'name_folds_names') AND NOT tgisinternal"_s);
    return count(
        db, u"SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'name\\_folds\\_%' "
            u"ESCAPE '\\'"_s);
}

} // namespace

QString nameFoldsTable()
{
    return u"name_folds"_s;
}

bool hasNameFolds(rt::Connection& db)
{
    if (!db.tableExists(nameFoldsTable()))
        return false;
    // Without its triggers the table may miss names: the search does not read it then.
    return triggerCount(db) ==
           (db.kind() == rt::Connection::Kind::Server ? 2 : qlonglong(std::size(FileTriggers)));
}

bool hasOrphanNameFoldTriggers(rt::Connection& db)
{
    return !db.tableExists(nameFoldsTable()) && triggerCount(db) > 0;
}

void dropNameFoldTriggers(rt::Connection& db)
{
    inTransaction(db, [&] {
        if (db.kind() == rt::Connection::Kind::Server) {
            db.exec(u"DROP TRIGGER IF EXISTS name_folds_org ON organisations"_s);
            db.exec(u"DROP TRIGGER IF EXISTS name_folds_names ON names"_s);
            db.exec(u"DROP FUNCTION IF EXISTS name_folds_keep()"_s);
            return;
        }
        for (const char* sql : FileTriggers) {
            // "CREATE TRIGGER IF NOT EXISTS <name> ..."
            const QString name = QString::fromLatin1(sql).section(u' ', 5, 5);
            db.exec(u"DROP TRIGGER IF EXISTS "_s + name);
        }
    });
}

qlonglong createNameFolds(rt::Connection& db)
{
    registerNameFunctions(db);
    qlonglong kept = 0;
    inTransaction(db, [&] {
        QString table = QString::fromUtf8(FoldsTable);
        if (db.kind() == rt::Connection::Kind::File)
            table += u" WITHOUT ROWID"_s;
        db.exec(table);
        db.exec(QString::fromUtf8(FoldsIndex));
        if (db.kind() == rt::Connection::Kind::Server)
            for (const char* sql : ServerTriggers)
                db.exec(QString::fromUtf8(sql));
        else
            for (const char* sql : FileTriggers)
                db.exec(QString::fromUtf8(sql));
        kept = rebuildNameFolds(db);
    });
    return kept;
}

qlonglong rebuildNameFolds(rt::Connection& db)
{
    registerNameFunctions(db);
    qlonglong kept = 0;
    inTransaction(db, [&] {
        for (const char* sql : FoldAll) {
            db.exec(QString::fromUtf8(sql));
            if (sql != FoldAll[0])
                kept += db.changes();
        }
    });
    return kept;
}

void refreshNameFolds(rt::Connection& db, const QVariant& orgId)
{
    if (orgId.isNull())
        return;
    rt::Statement st(
        db, u"UPDATE name_folds SET folded = name_fold(source) WHERE org_id = ?1 AND folded IS NULL"_s);
    st.bind(1, orgId);
    st.exec();
}

void foldKeptNames(rt::Connection& db)
{
    registerNameFunctions(db);
    db.exec(u"UPDATE name_folds SET folded = name_fold(source) WHERE folded IS NULL"_s);
}

void NameFoldKeeper::rowWritten(rt::Connection& connection, const rt::Dataset& dataset,
                                const rt::RowWrite& write)
{
    if (write.table.compare(u"organisations"_s, Qt::CaseInsensitive) == 0) {
        if (write.kind != rt::RowWrite::Kind::Delete && wrote(write, {u"shortname"_s, u"id"_s}))
            refreshNameFolds(connection, write.key);
    } else if (write.table.compare(u"names"_s, Qt::CaseInsensitive) == 0) {
        if (write.kind != rt::RowWrite::Kind::Delete && wrote(write, {u"fullname"_s, u"org_id"_s}))
            refreshNameFolds(connection, columnValue(write, write.after, u"org_id"_s));
    }
    if (next_)
        next_->rowWritten(connection, dataset, write);
}

} // namespace data
