#pragma once

#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"

#include <QString>
#include <QTextStream>

// What the backup and restore commands share.
namespace admin::support {

inline int usage(const QString& line)
{
    QTextStream(stderr) << QStringLiteral("usage: talven-admin ") << line << u'\n';
    return 2;
}

// Opens a database that must exist; its errors name the file.
inline void openExisting(rt::Connection& db, const QString& path, const rt::Connection::Options& options = {})
{
    try {
        db.open(path, options);
    } catch (const rt::DbError& e) {
        throw rt::DbError(QStringLiteral("%1: %2").arg(path, e.message()), e.code());
    }
}

} // namespace admin::support
