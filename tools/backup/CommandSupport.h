#pragma once

#include "login/ServerLogin.h"

#include "runtime/core/Error.h"
#include "runtime/sqlite/EngineErrors.h"
#include "runtime/sqlite/Sqlite.h"

#include <QString>
#include <QTextStream>

#include <utility>
#include <vector>

// What the backup and restore commands share.
namespace admin::support {

inline int usage(const QString& line)
{
    QTextStream(stderr) << QStringLiteral("usage: talven-admin ") << line << u'\n';
    return 2;
}

// The text printed for an error: an engine error in Russian where its code
// has an explanation.
inline QString errorText(const rt::Error& e)
{
    if (const auto* db = dynamic_cast<const rt::DbError*>(&e))
        return rt::explainedEngineError(db->code(), db->message());
    return e.message();
}

inline int printError(const rt::Error& e)
{
    QTextStream(stderr) << errorText(e) << u'\n';
    return 1;
}

// Opens a database that must exist, a file or (postgresql://...) a server;
// its errors name the file or the server.
inline void openExisting(rt::Connection& db, const QString& path, const rt::Connection::Options& options = {})
{
    if (rt::Connection::namesServer(path)) {
        db.openServer(path, serverLogin());
        return;
    }
    try {
        db.open(path, options);
    } catch (const rt::DbError& e) {
        throw rt::DbError(QStringLiteral("%1: %2").arg(path, errorText(e)), e.code());
    }
}

// The rows of each table as a short table under its heading, with the total.
void printTables(const QString& heading, const std::vector<std::pair<QString, qlonglong>>& tables);

// A database named on the command line as the messages show it: a file as
// given, a server without its password.
inline QString shownName(const QString& name)
{
    return rt::Connection::namesServer(name) ? rt::Connection::serverDisplayName(name) : name;
}

} // namespace admin::support
