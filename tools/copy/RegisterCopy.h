#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace admin {

// A copy whose tables on the target do not match the source's: the table
// and what differs.
struct CopyMismatch {
    QString table;
    QString what;
};

// A target that a copy refuses (rows of a register in it, a table missing).
struct CopyRefused {
    QString message;
};

struct CopiedTable {
    QString table;
    qlonglong rows = 0;
};

// The rows of a table and their checksum: SHA-256 over the rows in key
// order, each value in a canonical form of its storage class and its text
// (an integer's digits, a real's shortest exact form, a text's UTF-8, a
// blob's bytes). Either engine gives the same for the same rows.
struct TableSum {
    qlonglong rows = 0;
    QByteArray sha256;
};
TableSum tableSum(rt::Connection& db, const QString& table, const QStringList& columns);

// Refuses (CopyRefused) a target without every table of the register, or
// with a row in any of them but the branch classifier (which init writes
// into a new register and a copy replaces).
void requireEmptyRegister(rt::Connection& target);

// Copies every table of the register from source to target, which has the
// tables (requireEmptyRegister), inside the caller's transactions: a
// snapshot on the source, one for writing on the target. The key of every
// table goes on above the copied ones. Then compares each table's rows and
// checksum on both and throws CopyMismatch for the first that differs (the
// caller then rolls back). Throws rt::DbError naming the table and the row
// a value of which the target refuses.
std::vector<CopiedTable> copyRegister(rt::Connection& source, rt::Connection& target);

} // namespace admin
