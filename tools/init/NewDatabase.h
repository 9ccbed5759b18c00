#pragma once

#include "runtime/sqlite/Sqlite.h"

#include <QString>

#include <functional>

namespace admin {

// The register's file name inside a working folder.
QString databasePath(const QString& dir);

// Makes dir (and its parents) if needed and a new register dir/talvendata.sdb
// holding the empty schema; fill, when given, then adds rows on the open
// connection. The file is built under a temporary name in dir and only renamed
// into place when everything succeeded, so a failure leaves no half-made
// register behind and an existing register is never opened, changed or
// replaced. Returns the path of the new file. Throws rt::IoError or
// rt::DbError.
QString createDatabase(const QString& dir, const std::function<void(rt::Connection&)>& fill = {});

// The same for a register file of any name (its folder must exist).
void createDatabaseFile(const QString& target, const std::function<void(rt::Connection&)>& fill = {});

} // namespace admin
