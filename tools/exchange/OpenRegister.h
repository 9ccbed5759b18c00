#pragma once

#include "backup/CommandSupport.h"
#include "login/ServerLogin.h"

#include "runtime/sqlite/Sqlite.h"

namespace admin {

// Opens the register a command names: a database file that must exist, or a
// server database (postgresql://…) with the terminal's password question.
// Errors name the file or the server (without its password).
inline void openRegister(rt::Connection& db, const QString& name)
{
    if (!rt::Connection::namesServer(name)) {
        support::openExisting(db, name);
        return;
    }
    try {
        db.openServer(name, serverLogin());
    } catch (const rt::DbError& e) {
        throw rt::DbError(
            QStringLiteral("%1: %2").arg(rt::Connection::serverDisplayName(name), support::errorText(e)),
            e.code());
    }
}

} // namespace admin
