#include "CommandSupport.h"
#include "Commands.h"

#include "data/DBModUnit.h"
#include "runtime/core/Error.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"

using namespace Qt::Literals::StringLiterals;

namespace admin {

using support::openExisting;
using support::usage;

int backup(const QStringList& args)
{
    if (args.size() != 2)
        return usage(u"backup DB FILE"_s);
    try {
        rt::Connection db;
        openExisting(db, args[0]);
        rt::SqlDumpWriter(TDumpComponent::ScriptOptions()).write(db, args[1]);
        return 0;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

} // namespace admin
