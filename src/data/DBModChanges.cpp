// The data module's commands on the change log: a value put back, a deleted
// organisation stored again, and the lists they touch read afresh.
#include "data/DBModUnit.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"

using namespace Qt::Literals::StringLiterals;

void TDBModData::refuseWhilePending()
{
    for (rt::Dataset* ds : {myOrgs, myDocs, myVisors, myBranch, myNames, myChecks, myLosses, mySeminars}) {
        if (ds->isOpen() && ds->isEditing())
            throw LimitError(u"Сначала сохраните или отмените изменения, которые ещё не записаны."_s);
    }
}

void TDBModData::rereadAfterLogged(const QString& table, const QVariant& orgId)
{
    if (table == u"organisations" || table == u"supervisors" || table == u"branches") {
        rt::Dataset* ds = table == u"organisations" ? myOrgs : table == u"supervisors" ? myVisors : myBranch;
        if (!ds->isOpen())
            return;
        // The current row alone when it is the one changed: the list keeps its place.
        if (table == u"organisations" && ds->currentRow() >= 0 &&
            rt::asInt(ds->value(u"id"_s)) == rt::asInt(orgId) && ds->rereadCurrentRow())
            return;
        ds->refresh();
        return;
    }
    for (rt::Dataset* detail : {myDocs, myNames, myChecks, myLosses, mySeminars}) {
        if (detail->tableName() == table && detail->isOpen())
            detail->refresh();
    }
}

void TDBModData::RevertChange(const data::ChangeEntry& entry)
{
    refuseWhilePending();
    {
        rt::Transaction tx(myServer, rt::Transaction::Write);
        data::revertChange(myServer, *changeLog_, entry);
        if (HasNameFolds)
            data::refreshNameFolds(myServer, entry.table == u"organisations" ? entry.rowId : entry.orgId);
        tx.commit();
    }
    if (entry.kind == data::ChangeKind::Delete && entry.table == u"organisations") {
        if (myOrgs->isOpen()) {
            myOrgs->refresh();
            myOrgs->locate(u"id"_s, entry.rowId);
            refreshDetails();
        }
        return;
    }
    rereadAfterLogged(entry.table, entry.table == u"organisations" ? entry.rowId : entry.orgId);
}

void TDBModData::RestoreOrganisation(qlonglong orgId)
{
    refuseWhilePending();
    {
        rt::Transaction tx(myServer, rt::Transaction::Write);
        data::restoreOrganisation(myServer, *changeLog_, orgId);
        if (HasNameFolds)
            data::refreshNameFolds(myServer, orgId);
        tx.commit();
    }
    ensureOpen(myOrgs);
    myOrgs->refresh();
    myOrgs->locate(u"id"_s, orgId);
    refreshDetails();
}

// The lists follow the organisation only when another becomes current: rows
// stored again under the same one are read with the row read afresh.
void TDBModData::refreshDetails()
{
    if (myOrgs->currentRow() >= 0)
        myOrgs->rereadCurrentRow();
}
