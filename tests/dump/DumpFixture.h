#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

namespace dumptest {

// The schema of the sample database: an AUTOINCREMENT table (so there is a
// sqlite_sequence), untyped and typed columns, a table whose name needs
// quotes, one that is a keyword, an upper-case name, an empty table, a view.
QString sampleSchema();
// Creates path with the schema and the sample rows.
void createSample(const QString& path);
// Creates path with the schema only.
void createEmpty(const QString& path);
// The script the writer gives for the sample, from the empty line after the
// header to the end.
QByteArray expectedSampleBody();

// Every row of every table (views left out), with each value's storage class:
// "table|row|class:hex of the value's bytes|...", in the engine's row order.
QStringList tableContents(const QString& path);

QByteArray readFile(const QString& path);

} // namespace dumptest

// Readable failure output for the byte and text comparisons.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
