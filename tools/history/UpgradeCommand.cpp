#include "Commands.h"
#include "OpenRegister.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/NameRules.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// The steps that bring an older register up to date, in their order. A step
// is done when what it adds is there; each runs in a transaction of its own.
struct Step {
    const char* what;
    std::function<bool(rt::Connection&)> done;
    std::function<void(rt::Connection&)> run;
};

const Step Steps[] = {
    {"журнал изменений", data::hasChangeLog, data::createChangeLog},
    // Before the folded names, which a server folds with them.
    {"функции поиска по названиям", data::hasNameFunctions, data::addNameFunctions},
    {"названия для поиска", data::hasNameFolds, data::createNameFolds},
};

} // namespace

int upgrade(const QStringList& args)
{
    if (args.size() != 1)
        return support::usage(u"upgrade DB"_s);
    try {
        rt::Connection db;
        support::openRegister(db, args[0]);
        QTextStream out(stdout);
        int added = 0;
        for (const Step& step : Steps) {
            if (step.done(db))
                continue;
            rt::Transaction tx(db, rt::Transaction::Write);
            step.run(db);
            tx.commit();
            out << u"Добавлено: %1\n"_s.arg(QString::fromUtf8(step.what));
            ++added;
        }
        if (added == 0)
            out << u"База данных %1 уже обновлена\n"_s.arg(support::shownName(args[0]));
        return 0;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

int reindex(const QStringList& args)
{
    if (args.size() != 1)
        return support::usage(u"reindex DB"_s);
    try {
        rt::Connection db;
        support::openRegister(db, args[0]);
        // A table without its triggers, or triggers whose table was dropped
        // by hand, are made whole again as they are folded.
        if (!db.tableExists(data::nameFoldsTable()) && !data::hasOrphanNameFoldTriggers(db))
            throw rt::DbError(
                u"В базе данных %1 нет таблицы %2: добавьте её командой talven-admin upgrade"_s.arg(
                    support::shownName(args[0]), data::nameFoldsTable()));
        rt::Transaction tx(db, rt::Transaction::Write);
        const qlonglong kept =
            data::hasNameFolds(db) ? data::rebuildNameFolds(db) : data::createNameFolds(db);
        tx.commit();
        QTextStream(stdout) << u"Названия для поиска собраны заново: %1\n"_s.arg(kept);
        return 0;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

} // namespace admin
