#pragma once

#include "runtime/sqlite/Sqlite.h"

// How talven-admin logs in to a database server named by a postgresql:// URI.
namespace admin {

// A password libpq's own password file (~/.pgpass, PGPASSFILE) or service
// file does not give is asked on the terminal, without echo, again after a
// refusal; an empty line or the end of input gives up. Without a terminal on
// the standard input nothing is asked: the command fails with a message
// naming the password file, so a script never stops waiting for a password.
rt::Connection::ServerOptions serverLogin();

} // namespace admin
