// Branch classifier and numbering of organisations: operations of the data
// module on the branches table, on the numbers within a sub-branch, and the
// making and removal of an organisation.
#include "data/DBModUnit.h"

#include "data/ChangeLog.h"
#include "data/CodeLists.h"

#include <optional>

#include <utility>

using namespace Qt::Literals::StringLiterals;

QString TDBModData::GetBranchTitle(quint16 id)
{
    rt::Statement st(myServer, u"SELECT title FROM branches WHERE id = ?1"_s);
    st.bind(1, qlonglong(id));
    if (!st.step())
        return u"Отрасль не найдена"_s;
    return rt::asText(st.value(0));
}

QString TDBModData::GetBranchCode(quint16 id)
{
    rt::Statement st(myServer, u"SELECT code, parent_id FROM branches WHERE id = ?1"_s);
    st.bind(1, qlonglong(id));
    if (!st.step())
        return QString();
    QString result = codes::branchCodeText(rt::asInt(st.value(0)));
    const qlonglong parent = rt::asInt(st.value(1));
    if (parent > 0) {
        rt::Statement up(myServer, u"SELECT code FROM branches WHERE id = ?1"_s);
        up.bind(1, parent);
        if (up.step())
            result = codes::branchCodeText(rt::asInt(up.value(0))) + u'.' + result;
    }
    return result;
}

namespace {

// The rule of maximum plus one: 1 when the query (one bound key) finds no
// value, else the maximum plus one. The queries take the maximum of the
// values as numbers: a register made by another tool may store them as text
// (a column declared VARCHAR), where '9' is above '10'. A number past the limit would wrap around,
// so it is refused with the message given.
qlonglong nextAfterMaximum(rt::Connection& db, const QString& sql, qlonglong key, qlonglong limit,
                           const QString& refusal)
{
    rt::Statement st(db, sql);
    st.bind(1, key);
    st.step();
    if (st.columnClass(0) == rt::StorageClass::Null)
        return 1;
    const qlonglong max = rt::asInt(st.value(0));
    if (max >= limit)
        throw LimitError(refusal);
    return max + 1;
}

} // namespace

quint8 TDBModData::NextBranchCode(quint16 parent)
{
    // A code past 255 would wrap around to 0 and clash with the first-level mark.
    return quint8(nextAfterMaximum(
        myServer, u"SELECT MAX(CAST(code AS INTEGER)) FROM branches WHERE parent_id = ?1"_s, parent, 255,
        // Codes follow the highest one: say that, not that every code is taken.
        parent == 0 ? u"Новую отрасль добавить нельзя: код новой отрасли на единицу больше "
                      u"наибольшего из имеющихся, а наибольший код уже 255."_s
                    : u"Новую подотрасль добавить нельзя: код новой подотрасли на единицу больше "
                      u"наибольшего кода подотраслей этой отрасли, а он уже 255."_s));
}

quint16 TDBModData::AddBranch(const QString& title, quint16 parent)
{
    // The code follows the highest one: another program adding a branch at
    // the same moment waits until this one is stored, and then reads it.
    rt::Transaction writing(myServer, rt::Transaction::Write);
    const quint8 code = NextBranchCode(parent);
    // Branch ids travel as 16-bit numbers: a row the database would give a
    // larger id could not be told apart from another branch.
    // The next id follows the highest ever given out (where the engine
    // remembers it) or the highest there is.
    if (myServer.highestKeyEver(u"branches"_s, u"id"_s) >= 65535)
        throw LimitError(u"Новую отрасль добавить нельзя: номера отраслей до 65535 исчерпаны."_s);
    rt::Statement st(myServer, u"INSERT INTO branches (title, code, parent_id) VALUES (?1, ?2, ?3)"_s);
    st.bind(1, title).bind(2, qlonglong(code)).bind(3, qlonglong(parent));
    st.exec();
    const auto id = quint16(myServer.lastInsertRowId());
    if (HasChangeLog)
        changeLog_->logSince({u"branches"_s, qlonglong(id), {}, {}});
    writing.commit();
    return id;
}

namespace {

// A statement on the branches and its log entries: one transaction.
class LoggedBranch {
public:
    LoggedBranch(rt::Connection& db, data::ChangeLog* log, quint16 id) : log_(log)
    {
        if (!log_)
            return;
        if (!db.inTransaction())
            tx_.emplace(db, rt::Transaction::Write);
        before_ = log_->snapshot(u"branches"_s, qlonglong(id));
    }
    void done()
    {
        if (!log_)
            return;
        log_->logSince(before_);
        if (tx_)
            tx_->commit();
    }

private:
    data::ChangeLog* log_;
    std::optional<rt::Transaction> tx_;
    data::ChangeLog::Snapshot before_;
};

} // namespace

bool TDBModData::RenameBranch(quint16 id, const QString& title)
{
    LoggedBranch logged(myServer, HasChangeLog ? changeLog_.get() : nullptr, id);
    rt::Statement st(myServer, u"UPDATE branches SET title = ?1 WHERE id = ?2"_s);
    st.bind(1, title).bind(2, qlonglong(id));
    st.exec();
    const bool renamed = myServer.changes() > 0;
    logged.done();
    return renamed;
}

TDBModData::RenameResult TDBModData::RenameBranchFrom(quint16 id, const QString& expected,
                                                      const QString& title, QString* stored)
{
    {
        LoggedBranch logged(myServer, HasChangeLog ? changeLog_.get() : nullptr, id);
        rt::Statement st(myServer,
                         u"UPDATE branches SET title = ?1 WHERE id = ?2 AND title IS NOT DISTINCT FROM ?3"_s);
        st.bind(1, title).bind(2, qlonglong(id)).bind(3, expected);
        st.exec();
        const bool renamed = myServer.changes() > 0;
        logged.done();
        if (renamed)
            return RenameResult::Renamed;
    }
    rt::Statement now(myServer, u"SELECT title FROM branches WHERE id = ?1"_s);
    now.bind(1, qlonglong(id));
    if (!now.step())
        return RenameResult::Gone;
    const QString current = rt::asText(now.value(0));
    if (current == title)
        return RenameResult::Renamed; // the other program gave it the same title
    if (stored)
        *stored = current;
    return RenameResult::RenamedMeanwhile;
}

void TDBModData::DeleteBranch(quint16 id)
{
    std::optional<rt::Transaction> tx;
    if (HasChangeLog && !myServer.inTransaction())
        tx.emplace(myServer, rt::Transaction::Write);
    if (HasChangeLog)
        changeLog_->logRowsDeleting(u"branches"_s, u"id"_s, qlonglong(id));
    rt::Statement st(myServer, u"DELETE FROM branches WHERE id = ?1"_s);
    st.bind(1, qlonglong(id));
    st.exec();
    if (myServer.changes() == 0)
        return;
    if (HasChangeLog)
        changeLog_->logRowsDeleting(u"branches"_s, u"parent_id"_s, qlonglong(id));
    rt::Statement children(myServer, u"DELETE FROM branches WHERE parent_id = ?1"_s);
    children.bind(1, qlonglong(id));
    children.exec();
    if (tx)
        tx->commit();
}

QString TDBModData::GetSubBranchIds(quint16 id)
{
    rt::Statement st(myServer, u"SELECT id FROM branches WHERE parent_id = ?1 ORDER BY id"_s);
    st.bind(1, qlonglong(id));
    QStringList ids;
    while (st.step())
        ids << QString::number(st.int64(0));
    return ids.join(u", "_s);
}

quint16 TDBModData::NextOrgNum(quint16 subbranch)
{
    return quint16(nextAfterMaximum(
        myServer, u"SELECT MAX(CAST(num AS INTEGER)) FROM organisations WHERE subbranch = ?1"_s, subbranch,
        65535,
        u"В этой подотрасли уже есть организация с номером 65535: "
        u"новый номер присвоить нельзя."_s));
}

void TDBModData::myOrgsBeforeWrite()
{
    if (!myOrgs->isColumnChanged(u"num"_s) && !myOrgs->isColumnChanged(u"subbranch"_s))
        return;
    const QVariant subbranch = myOrgs->value(u"subbranch"_s);
    const QVariant num = myOrgs->value(u"num"_s);
    if (rt::storageClass(subbranch) == rt::StorageClass::Null ||
        rt::storageClass(num) == rt::StorageClass::Null)
        return;
    rt::Statement taken(myServer, u"SELECT 1 FROM organisations WHERE subbranch = ?1 "
                                  u"AND CAST(num AS INTEGER) = ?2 AND id IS DISTINCT FROM ?3"_s);
    taken.bind(1, subbranch).bind(2, rt::asInt(num)).bind(3, myOrgs->value(u"id"_s));
    if (!taken.step())
        return;
    const quint16 next = NextOrgNum(quint16(rt::asInt(subbranch)));
    // The code is the sub-branch's code text, "-" and the number.
    const QString code = rt::asText(myOrgs->value(u"code"_s));
    const QString suffix = u'-' + QString::number(rt::asInt(num));
    myOrgs->setValue(u"num"_s, qlonglong(next));
    if (code.endsWith(suffix))
        myOrgs->setValue(u"code"_s, code.left(code.size() - suffix.size()) + u'-' + QString::number(next));
}

bool TDBModData::ReadOrgAfresh()
{
    if (!myOrgs->isOpen() || myOrgs->currentRow() < 0 || myOrgs->isEditing())
        return true;
    return myOrgs->rereadCurrentRow();
}

void TDBModData::NewOrganisation(quint16 branch, quint16 subbranch, const QString& prefix)
{
    if (!myOrgs->isOpen())
        myOrgs->open();
    orgBeforeNew_ = myOrgs->currentRow() >= 0 ? myOrgs->value(u"id"_s) : QVariant();
    // Appending posts a pending changed row first, which may hold a number
    // of this sub-branch: the number is taken only after it is stored.
    myOrgs->append();
    if (subbranch == 0)
        return;
    quint16 num = 0;
    try {
        num = NextOrgNum(subbranch);
    } catch (...) {
        // A full sub-branch adds no row at all.
        myOrgs->cancel();
        throw;
    }
    myOrgs->setValue(u"subbranch"_s, qlonglong(subbranch));
    myOrgs->setValue(u"branch"_s, qlonglong(branch));
    myOrgs->setValue(u"num"_s, qlonglong(num));
    if (!prefix.isEmpty())
        myOrgs->setValue(u"code"_s, prefix + u'-' + QString::number(num));
}

void TDBModData::DeleteOrganisation()
{
    if (!myOrgs->isOpen() || myOrgs->currentRow() < 0)
        return;
    if (myOrgs->state() == rt::DatasetState::Insert) {
        myOrgs->cancel();
        return;
    }
    // A pending detail row would be stored by the deletion's own settling.
    for (rt::Dataset* detail : {myDocs, myLosses, myChecks, mySeminars, myNames})
        if (detail->isOpen() && detail->isEditing())
            detail->cancel();
    const QVariant id = myOrgs->value(u"id"_s);
    const int rowsBefore = myOrgs->recordCount();
    try {
        rt::Transaction tx(myServer);
        for (const QString& table : {u"documents"_s, u"losses"_s, u"events"_s, u"seminars"_s, u"names"_s}) {
            if (HasChangeLog)
                changeLog_->logRowsDeleting(table, u"org_id"_s, id);
            rt::Statement st(myServer, u"DELETE FROM "_s + table + u" WHERE org_id = ?1"_s);
            st.bind(1, id);
            st.exec();
        }
        myOrgs->deleteRecord();
        tx.commit();
    } catch (...) {
        // Rolled back: a row the list has dropped is still stored and shows again.
        if (myOrgs->recordCount() < rowsBefore)
            myOrgs->refresh();
        throw;
    }
}

void TDBModData::DeleteNewOrganisation()
{
    DeleteOrganisation();
    const QVariant back = std::exchange(orgBeforeNew_, QVariant());
    if (back.isValid())
        myOrgs->locate(u"id"_s, back);
}
