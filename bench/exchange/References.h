#pragma once

// The bare references of the exchange benchmarks, each doing the work of one
// of ours with the plainest tools at hand:
// - the register workbook's cells, read by a bare sqlite3_step loop over the
//   export's own queries and written by libxlsxwriter;
// - a register workbook read by our workbook reader and its rows inserted by
//   a bare loop of prepared sqlite3 statements in one transaction, with or
//   without the change log's entries of every field written beside them;
// - the EAC-CPF records of every organisation, read by bare sqlite3_step
//   loops, written as text by appending to a string and stored by libzip.

#include <QString>

namespace rt {
class Connection;
}

namespace bench {

bool writeRegisterLibxlsxwriter(rt::Connection& db, const QString& path, bool constantMemory);

// Returns the number of rows inserted. logged: every row's non-empty fields
// also get their change log entries, one prepared INSERT an entry.
long long insertWorkbookBare(const QString& workbook, rt::Connection& db, bool logged);

// Writes one record per organisation at the deflate level; returns their
// number. The records' text is the one our export writes.
int writeEacBare(rt::Connection& db, const QString& path, int level);

} // namespace bench
