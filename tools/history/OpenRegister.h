#pragma once

#include "backup/CommandSupport.h"
#include "data/Schema.h"

#include "runtime/sqlite/Sqlite.h"

namespace admin::support {

// Opens an existing register: a file, or a database on a server; either
// must hold the register's tables.
inline void openRegister(rt::Connection& db, const QString& name)
{
    openExisting(db, name);
    for (const QString& table : data::requiredTables()) {
        if (!db.tableExists(table))
            throw rt::DbError(QStringLiteral("%1: в базе данных нет таблицы %2").arg(shownName(name), table));
    }
}

} // namespace admin::support
