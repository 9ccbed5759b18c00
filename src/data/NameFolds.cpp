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

// kind 0: a current name, row_id and org_id the organisation's id; kind 1: a
// former name, row_id the names row's id. No column is named as one of
// organisations, so that the search's condition names the list's columns
// without naming its table. The fold is the engine's own name_fold of
// the source, the function the search falls back to.
const char* const FoldsTable = R"(CREATE TABLE name_folds (
    kind INTEGER NOT NULL,
    row_id INTEGER NOT NULL,
    org_id INTEGER NOT NULL,
    source TEXT NOT NULL,
    folded TEXT NOT NULL,
    PRIMARY KEY (kind, row_id)
))";

const char* const FoldsIndex = "CREATE INDEX name_folds_org_id ON name_folds (org_id)";

const char* const FoldCurrent = "INSERT INTO name_folds (kind, row_id, org_id, source, folded) "
                                "SELECT 0, id, id, shortname, name_fold(shortname) FROM organisations "
                                "WHERE shortname IS NOT NULL";
const char* const FoldFormer = "INSERT INTO name_folds (kind, row_id, org_id, source, folded) "
                               "SELECT 1, id, org_id, fullname, name_fold(fullname) FROM names "
                               "WHERE fullname IS NOT NULL AND org_id IS NOT NULL";

void inTransaction(rt::Connection& db, const std::function<void()>& work)
{
    std::optional<rt::Transaction> tx;
    if (!db.inTransaction())
        tx.emplace(db, rt::Transaction::Write);
    work();
    if (tx)
        tx->commit();
}

QVariant columnValue(const rt::RowWrite& write, const QVariantList& values, const QString& column)
{
    const qsizetype i = write.columns.indexOf(column);
    return i >= 0 && i < values.size() ? values.at(i) : QVariant();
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

} // namespace

QString nameFoldsTable()
{
    return u"name_folds"_s;
}

bool hasNameFolds(rt::Connection& db)
{
    return db.tableExists(nameFoldsTable());
}

void createNameFolds(rt::Connection& db)
{
    inTransaction(db, [&] {
        QString table = QString::fromUtf8(FoldsTable);
        if (db.kind() == rt::Connection::Kind::File)
            table += u" WITHOUT ROWID"_s;
        db.exec(table);
        db.exec(QString::fromUtf8(FoldsIndex));
        rebuildNameFolds(db);
    });
}

qlonglong rebuildNameFolds(rt::Connection& db)
{
    registerNameFunctions(db);
    qlonglong kept = 0;
    inTransaction(db, [&] {
        db.exec(u"DELETE FROM name_folds"_s);
        for (const char* sql : {FoldCurrent, FoldFormer}) {
            db.exec(QString::fromUtf8(sql));
            kept += db.changes();
        }
    });
    return kept;
}

void refreshNameFolds(rt::Connection& db, const QVariant& orgId)
{
    if (orgId.isNull())
        return;
    inTransaction(db, [&] {
        for (const QString& sql : {u"DELETE FROM name_folds WHERE org_id = ?1"_s,
                                   QString::fromUtf8(FoldCurrent) + u" AND id = ?1"_s,
                                   QString::fromUtf8(FoldFormer) + u" AND org_id = ?1"_s}) {
            rt::Statement st(db, sql);
            st.bind(1, orgId);
            st.exec();
        }
    });
}

void NameFoldKeeper::rowWritten(rt::Connection& connection, const rt::Dataset& dataset,
                                const rt::RowWrite& write)
{
    if (write.table.compare(u"organisations"_s, Qt::CaseInsensitive) == 0) {
        if (wrote(write, {u"shortname"_s, u"id"_s}))
            refreshNameFolds(connection, write.key);
    } else if (write.table.compare(u"names"_s, Qt::CaseInsensitive) == 0) {
        if (wrote(write, {u"fullname"_s, u"org_id"_s})) {
            const QVariant before = columnValue(write, write.before, u"org_id"_s);
            const QVariant after = columnValue(write, write.after, u"org_id"_s);
            refreshNameFolds(connection, before);
            if (after != before)
                refreshNameFolds(connection, after);
        }
    }
    if (next_)
        next_->rowWritten(connection, dataset, write);
}

} // namespace data
