#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QStringList>

// The register's tables. The program itself never creates tables: the
// administrator's tool makes a new database with createSchema, and the data
// module checks at start-up that requiredTables() are all there.
namespace data {

// Creates the eight tables and their indexes in an empty database, inside one
// transaction: either all of them are made or none. Throws rt::DbError (for
// example when a table already exists).
void createSchema(rt::Connection& db);

// The names of the eight tables, the register first.
QStringList requiredTables();

} // namespace data
