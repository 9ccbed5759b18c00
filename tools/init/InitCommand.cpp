#include "Commands.h"
#include "NewDatabase.h"
#include "Templates.h"
#include "demo/DemoData.h"
#include "login/ServerLogin.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/Schema.h"

#include <QDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// Makes the register's tables in an existing database on a server; a database
// that already has any of them is left alone.
void initServer(const QString& uri)
{
    rt::Connection db;
    db.openServer(uri, serverLogin());
    for (const QString& table : data::requiredTables()) {
        if (db.tableExists(table))
            throw rt::DbError(
                u"В базе данных %1 уже есть таблица %2; существующая база данных не изменяется"_s.arg(
                    db.path(), table));
    }
    rt::Transaction tx(db);
    data::createSchema(db);
    data::createChangeLog(db);
    data::createNameFolds(db);
    demodata::addClassifier(db);
    tx.commit();
    QTextStream(stdout) << u"Созданы таблицы реестра в базе данных %1\n"_s.arg(db.path());
}

} // namespace

int init(const QStringList& args)
{
    QTextStream err(stderr);
    if (args.size() != 1 || args.first().isEmpty()) {
        err << u"usage: talven-admin init DIR|postgresql://...\n"_s;
        return 2;
    }
    try {
        if (rt::Connection::namesServer(args.first())) {
            initServer(args.first());
            return 0;
        }
        const QString path = createDatabase(args.first(), demodata::addClassifier);
        QTextStream out(stdout);
        out << u"Создана пустая база данных %1\n"_s.arg(QDir::toNativeSeparators(path));
        for (const QString& kept : installWorkingFiles(args.first()))
            out << u"Файл %1 уже есть и оставлен без изменений\n"_s.arg(QDir::toNativeSeparators(kept));
        return 0;
    } catch (const rt::Error& e) {
        err << e.message() << u'\n';
        return 1;
    }
}

} // namespace admin
