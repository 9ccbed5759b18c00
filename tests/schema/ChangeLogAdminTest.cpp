// The change log and the administrator's tool: init makes it, upgrade adds
// it to an older register once, history prints it; backups carry it.
#include "data/ChangeLog.h"
#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using test::AdminRun;

AdminRun admin(const QStringList& args)
{
    return test::runAdmin(args);
}

// An organisation renamed, its memo written, and a supervisor renamed, as the
// data module logs them.
void logSomeChanges(rt::Connection& db)
{
    data::ChangeLog log(db);
    const QStringList columns{u"id"_s, u"code"_s, u"shortname"_s, u"notes"_s};
    rt::RowWrite w;
    w.table = u"organisations"_s;
    w.key = qlonglong(1);
    w.columns = columns;
    w.before = {qlonglong(1), u"01-1"_s, u"Завод"_s, QVariant()};
    w.after = {qlonglong(1), u"01-1"_s, u"Завод №2"_s, u"строка\nещё"_s};
    w.written = {2, 3};
    log.logWrite(w);
    rt::RowWrite visor;
    visor.table = u"supervisors"_s;
    visor.key = qlonglong(1);
    visor.columns = {u"id"_s, u"name"_s};
    visor.before = {qlonglong(1), u"Петрова"_s};
    visor.after = {qlonglong(1), u"Павлова"_s};
    visor.written = {1};
    log.logWrite(visor);
}

class ChangeLogAdmin : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override
    {
        const auto seed = [](rt::Connection& db) {
            db.exec(u"INSERT INTO organisations (code, shortname) VALUES ('01-1', 'Завод')"_s);
            db.exec(u"INSERT INTO supervisors (name) VALUES ('Петрова')"_s);
        };
        if (GetParam() == test::Engine::File) {
            name = work.file(u"talvendata.sdb"_s);
            test::createRegister(name, seed);
        } else {
            server.emplace();
            name = server->uri();
            rt::Connection db;
            open(db);
            data::createSchema(db);
            seed(db);
        }
    }

    void open(rt::Connection& db)
    {
        if (server)
            db.openServer(server->uri());
        else
            db.open(name, rt::Connection::Options{});
    }

    bool hasLog()
    {
        rt::Connection db;
        open(db);
        return data::hasChangeLog(db);
    }

    test::ScopedWorkDir work;
    std::optional<test::ServerDatabase> server;
    std::optional<test::ServerDatabase> extra;
    QString name; // the register as talven-admin is given it
};

TEST_P(ChangeLogAdmin, UpgradeAddsTheLogOnce)
{
    ASSERT_FALSE(hasLog());
    AdminRun r = admin({u"upgrade"_s, name});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"Добавлено: журнал изменений\nДобавлено: названия для поиска\n"_s);
    EXPECT_TRUE(hasLog());

    r = admin({u"upgrade"_s, name});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"уже обновлена"_s)) << r.out.toStdString();
    // The register's rows are untouched.
    rt::Connection db;
    open(db);
    rt::Statement st(db, u"SELECT shortname FROM organisations"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0), QVariant(u"Завод"_s));
}

TEST_P(ChangeLogAdmin, HistoryPrintsOneLinePerEntryNewestFirst)
{
    AdminRun r = admin({u"history"_s, name});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, u"Журнал изменений не ведётся (talven-admin upgrade)\n"_s);

    ASSERT_EQ(admin({u"upgrade"_s, name}).exitCode, 0);
    {
        rt::Connection db;
        open(db);
        logSomeChanges(db);
    }
    r = admin({u"history"_s, name});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    const QString user = data::ChangeLog::loginName();
    // time  user  code  section: field  old → new
    const QRegularExpression line(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  (.*)$"_s);
    QStringList rest;
    for (const QString& l : lines) {
        const auto m = line.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        rest << m.captured(1);
    }
    // A server names the database role beside the login.
    EXPECT_TRUE(rest[0].startsWith(user + (server ? u" ("_s : u"  "_s))) << rest[0].toStdString();
    EXPECT_TRUE(rest[0].endsWith(u"  -  Кураторы: ФИО  Петрова → Павлова"_s)) << rest[0].toStdString();
    EXPECT_TRUE(rest[1].endsWith(
        u"  01-1  Организация: Доп. информация, банк. реквизиты...  (пусто) → строка\\nещё"_s))
        << rest[1].toStdString();
    EXPECT_TRUE(rest[2].endsWith(u"  01-1  Организация: Наименование  Завод → Завод №2"_s))
        << rest[2].toStdString();

    r = admin({u"history"_s, name, u"01-1"_s});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 2);
    r = admin({u"history"_s, name, u"99-9"_s});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QString());
}

TEST_P(ChangeLogAdmin, InitMakesTheLog)
{
    QString target = work.file(u"new"_s);
    if (server) {
        // A second, empty database on the server.
        extra.emplace();
        target = extra->uri();
    }
    const AdminRun r = admin({u"init"_s, target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    rt::Connection db;
    if (server)
        db.openServer(target);
    else
        db.open(target + u"/talvendata.sdb"_s, rt::Connection::Options{});
    EXPECT_TRUE(data::hasChangeLog(db));
}

TEST(ChangeLogBackup, TheCopyCarriesTheLogAndAnOlderCopyKeepsIt)
{
    test::ScopedWorkDir work;
    const QString withLog = work.file(u"with.sdb"_s);
    test::createRegister(withLog, [](rt::Connection& db) {
        data::createChangeLog(db);
        db.exec(u"INSERT INTO organisations (code, shortname) VALUES ('01-1', 'Завод')"_s);
        db.exec(u"INSERT INTO supervisors (name) VALUES ('Петрова')"_s);
        logSomeChanges(db);
    });
    const QString without = work.file(u"without.sdb"_s);
    test::createRegister(without);

    ASSERT_EQ(admin({u"backup"_s, withLog, work.file(u"with.sql"_s)}).exitCode, 0);
    ASSERT_EQ(admin({u"backup"_s, without, work.file(u"without.sql"_s)}).exitCode, 0);
    const QByteArray withScript = test::readFile(work.file(u"with.sql"_s));
    EXPECT_TRUE(withScript.contains("DELETE FROM change_log;"));
    EXPECT_FALSE(test::readFile(work.file(u"without.sql"_s)).contains("change_log"));

    // Into a register with the log: the entries come back.
    const QString target = work.file(u"target.sdb"_s);
    test::createRegister(target, [](rt::Connection& db) { data::createChangeLog(db); });
    AdminRun r = admin({u"restore"_s, work.file(u"with.sql"_s), target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    {
        rt::Connection db;
        db.open(target, rt::Connection::Options{});
        EXPECT_EQ(data::readChanges(db, {}).size(), 3);
    }
    // A copy made before the register kept its log: the rest is restored,
    // the log stays.
    r = admin({u"restore"_s, work.file(u"without.sql"_s), target});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    rt::Connection db;
    db.open(target, rt::Connection::Options{});
    EXPECT_EQ(data::readChanges(db, {}).size(), 3);
    rt::Statement orgs(db, u"SELECT COUNT(*) FROM organisations"_s);
    ASSERT_TRUE(orgs.step());
    EXPECT_EQ(orgs.int64(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ChangeLogAdmin, ::testing::Values(test::Engine::File, test::Engine::Server),
                         test::engineName);

} // namespace
