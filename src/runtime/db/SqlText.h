#pragma once

#include <QString>

// Small readings of a SELECT statement's text: the words at the top level
// (outside brackets, quotes and comments) decide how a condition is added and
// which table rows are written to.
namespace rt::sqltext {

// The text without trailing blanks and semicolons.
QString stripped(const QString& sql);
// The table named first after the top-level FROM (unquoted), or empty.
QString tableName(const QString& sql);
// True when a WHERE cannot simply be appended (the statement already has a
// WHERE, GROUP BY, ORDER BY, LIMIT, a compound or VALUES at the top level).
bool needsWrapping(const QString& sql);

} // namespace rt::sqltext
