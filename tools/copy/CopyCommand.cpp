#include "Commands.h"
#include "RegisterCopy.h"
#include "backup/CommandSupport.h"
#include "init/NewDatabase.h"
#include "login/ServerLogin.h"

#include "data/Schema.h"
#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// Copies inside one transaction on the target and a snapshot of the source.
std::vector<CopiedTable> copyInto(rt::Connection& source, rt::Connection& target, bool createTables)
{
    rt::Transaction snapshot(source, rt::Transaction::Snapshot);
    rt::Transaction writing(target, rt::Transaction::Write);
    if (createTables)
        data::createSchema(target);
    requireEmptyRegister(target);
    std::vector<CopiedTable> copied = copyRegister(source, target);
    writing.commit();
    return copied;
}

// A server database with none of the register's tables gets them, as init
// would make them; one with only some of them is refused.
bool needsTables(rt::Connection& target)
{
    QStringList present, missing;
    for (const QString& table : data::requiredTables())
        (target.tableExists(table) ? present : missing) << table;
    if (present.isEmpty())
        return true;
    if (!missing.isEmpty())
        throw CopyRefused{
            u"в базе данных %1 есть не все таблицы реестра (нет %2); копировать можно в пустую "
            u"базу данных (таблицы реестра copy создаст сам) или в реестр без строк, "
            u"созданный командой talven-admin init"_s.arg(target.path(), missing.join(u", "_s))};
    return false;
}

bool sameFile(const QString& a, const QString& b)
{
    if (rt::Connection::namesServer(a) || rt::Connection::namesServer(b))
        return a == b;
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

int copy(const QStringList& args)
{
    if (args.size() != 2 || args[0].isEmpty() || args[1].isEmpty() || args[0].startsWith(u"--"_s) ||
        args[1].startsWith(u"--"_s))
        return support::usage(u"copy SOURCE TARGET   (SOURCE, TARGET: a file or postgresql://...)"_s);
    const QString target = support::shownName(args[1]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        if (sameFile(args[0], args[1]))
            throw CopyRefused{u"источник и цель копирования — одна и та же база данных"_s};
        rt::Connection source;
        support::openExisting(source, args[0]);

        std::vector<CopiedTable> copied;
        bool created = false;
        if (rt::Connection::namesServer(args[1])) {
            rt::Connection db;
            db.openServer(args[1], serverLogin());
            created = needsTables(db);
            copied = copyInto(source, db, created);
        } else if (QFileInfo(args[1]).exists() || QFileInfo(args[1]).isSymLink()) {
            rt::Connection db;
            support::openExisting(db, args[1]);
            copied = copyInto(source, db, false);
        } else {
            // A new file, built under a temporary name and put in place only
            // once the copy is complete and checked.
            createDatabaseFile(args[1], [&](rt::Connection& db) { copied = copyInto(source, db, false); });
            created = true;
        }
        if (created)
            out << u"Созданы таблицы реестра в базе данных %1\n"_s.arg(target);
        std::vector<std::pair<QString, qlonglong>> rows;
        for (const CopiedTable& t : copied)
            rows.emplace_back(t.table, t.rows);
        support::printTables(u"Скопировано из %1 в %2:"_s.arg(support::shownName(args[0]), target), rows);
        out << u"Число строк и контрольные суммы всех таблиц в копии совпадают с исходными.\n"_s;
        return 0;
    } catch (const CopyRefused& e) {
        err << u"Копирование невозможно: "_s << e.message
            << u".\nБаза данных %1 не изменена.\n"_s.arg(target);
        return 1;
    } catch (const CopyMismatch& e) {
        err << u"Таблица %1 в копии не совпадает с исходной: %2. Копирование отменено, база данных %3 не "
               u"изменена.\n"_s.arg(e.table, e.what, target);
        return 1;
    } catch (const rt::Error& e) {
        err << support::errorText(e)
            << u"\nКопирование отменено, база данных %1 не изменена.\n"_s.arg(target);
        return 1;
    }
}

} // namespace admin
