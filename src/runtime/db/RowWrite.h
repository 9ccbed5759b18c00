#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rt {

class Connection;
class Dataset;

// One row a dataset has just written to its table.
struct RowWrite {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    QString table;
    QVariant key;
    // The dataset's columns, and every value of the row by column number:
    // before as read (empty for an insert), after as stored (empty for a
    // delete; an insert's key as the engine gave it).
    QStringList columns;
    QVariantList before;
    QVariantList after;
    // The columns the statement wrote: those set since edit() for an update,
    // the non-empty ones for an insert, all of them for a delete.
    QList<int> written;
};

// Told of every row a dataset stores or deletes, inside the transaction of
// that write and after its statement ran: what it writes itself is stored
// with the row or not at all. An error it raises undoes the write, and the
// dataset's operation raises it with the row still pending.
class RowWriteObserver {
public:
    virtual ~RowWriteObserver() = default;
    virtual void rowWritten(Connection& connection, const Dataset& dataset, const RowWrite& write) = 0;
};

} // namespace rt
