#pragma once

#include "runtime/db/RowWrite.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace rt {
class Connection;
}

// The kept folded names: foldName of every current name (organisations.shortname)
// and every former name (names.fullname), each beside the text it was folded
// from, in a table of the program's own. The name search reads the folds
// from it instead of folding every name again; a row whose text is no longer
// the one kept (changed by a program that does not keep the folds) or that
// has no kept fold is folded as it is searched, so what the search finds does
// not depend on the table being up to date. A new register has the table,
// talven-admin upgrade adds it to an older one; without it the search folds
// every name.
namespace data {

QString nameFoldsTable();
bool hasNameFolds(rt::Connection& db);
// Makes the table, or what it lacks of it and its triggers, and fills it
// (inside the caller's transaction when there is one).
void createNameFolds(rt::Connection& db);
// Folds every name again; the table must exist. Returns the number of names kept.
qlonglong rebuildNameFolds(rt::Connection& db);
// Folds again the names of one organisation, current and former, as they are
// stored now (none when it is no longer stored).
void refreshNameFolds(rt::Connection& db, const QVariant& orgId);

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
