#pragma once

#include "runtime/db/RowWrite.h"

#include <QString>
#include <QVariant>

namespace rt {
class Connection;
}

// The kept folded names: foldName of every current name (organisations.shortname)
// and every former name (names.fullname), each beside the name as stored, in a
// table of the program's own. Triggers of the database keep a row for every
// name whoever writes it: a server's fold the name, a file's leave it unfolded
// (the sqlite3 shell, say, has no fold), and the program folds what it writes
// in the same transaction. The name search reads the table alone and folds
// the rows not folded yet as it reads them, so it finds what folding every
// name finds. A new register has the table, talven-admin upgrade adds it to an
// older one, reindex folds every name again; without it (or its triggers) the
// search folds every name.
namespace data {

QString nameFoldsTable();
// The table with all its triggers.
bool hasNameFolds(rt::Connection& db);
// Triggers left without their table (dropped by hand): every write of a name
// would fail on them.
bool hasOrphanNameFoldTriggers(rt::Connection& db);
// Drops the triggers (and a server's function of them), leaving a register
// without folded names (inside the caller's transaction when there is one).
void dropNameFoldTriggers(rt::Connection& db);
// Makes the table, or what it lacks of it and its triggers, and fills it
// (inside the caller's transaction when there is one). Returns the number of
// names kept.
qlonglong createNameFolds(rt::Connection& db);
// Folds every name again; the table must exist. Returns the number of names kept.
qlonglong rebuildNameFolds(rt::Connection& db);
// Folds the kept names of one organisation not folded yet.
void refreshNameFolds(rt::Connection& db, const QVariant& orgId);

// Folds every kept name not folded yet (those written since the last fold).
void foldKeptNames(rt::Connection& db);

// Keeps the folds of the rows a dataset writes to organisations and names, in
// the write's transaction, then tells next (when set) of the write.
class NameFoldKeeper : public rt::RowWriteObserver {
public:
    explicit NameFoldKeeper(rt::RowWriteObserver* next = nullptr) : next_(next) {}
    void setNext(rt::RowWriteObserver* next) { next_ = next; }

    void rowWritten(rt::Connection& connection, const rt::Dataset& dataset,
                    const rt::RowWrite& write) override;

private:
    rt::RowWriteObserver* next_;
};

} // namespace data
