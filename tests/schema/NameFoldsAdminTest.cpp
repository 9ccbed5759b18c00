// The folded names and the administrator's tool: upgrade adds them (and a
// server's name functions), reindex folds again, a backup leaves them out and
// a restore or copy folds the names it wrote.
#include "data/NameFolds.h"
#include "data/NameRules.h"
#include "data/Schema.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/NameFoldRows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

using test::AdminRun;

void seed(rt::Connection& db)
{
    db.exec(u"INSERT INTO organisations (id, code, shortname) VALUES (1, '01-1', 'Завод «Звёздочка»'), "
            u"(2, '01-2', 'Лесхоз')"_s);
    db.exec(u"INSERT INTO names (id, org_id, fullname) VALUES (1, 2, 'Ёлкинский леспромхоз')"_s);
}

const QStringList Folded{u"0/1/1/Завод «Звёздочка»/завод звездочка"_s, u"0/2/2/Лесхоз/лесхоз"_s,
                         u"1/1/2/Ёлкинский леспромхоз/елкинский леспромхоз"_s};

class NameFoldsAdmin : public test::EngineTest {
protected:
    void SetUp() override { reg.emplace(engine(), work, seed); }
    void open(rt::Connection& db) { reg->open(db); }

    test::ScopedWorkDir work;
    std::optional<test::TestRegister> reg;
};

TEST_P(NameFoldsAdmin, UpgradeAddsThemOnceAndReindexFoldsAgain)
{
    AdminRun r = test::runAdmin({u"upgrade"_s, reg->name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"Добавлено: названия для поиска\n"_s)) << r.out.toStdString();
    {
        rt::Connection db;
        open(db);
        EXPECT_EQ(test::keptNameFolds(db), Folded);
        // Changed by a program that does not keep them.
        db.exec(u"UPDATE organisations SET shortname = 'Фабрика' WHERE id = 1"_s);
        db.exec(u"DELETE FROM names"_s);
    }
    r = test::runAdmin({u"upgrade"_s, reg->name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"уже обновлена"_s)) << r.out.toStdString();

    r = test::runAdmin({u"reindex"_s, reg->name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"Названия для поиска собраны заново: 2\n"_s);
    rt::Connection db;
    open(db);
    EXPECT_EQ(test::keptNameFolds(db), (QStringList{u"0/1/1/Фабрика/фабрика"_s, u"0/2/2/Лесхоз/лесхоз"_s}));
}

// Dropped by hand: the table, its triggers left (on which every write of a
// name fails), or one of the triggers. Either command makes the folds whole
// again.
TEST_P(NameFoldsAdmin, UpgradeAndReindexMakeWholeWhatWasDroppedByHand)
{
    struct Case {
        const char* name;
        const char* command;
        QString dropServer;
        QString dropFile;
        QString said;
    };
    const Case cases[] = {
        {"table, upgrade", "upgrade", u"DROP TABLE name_folds"_s, u"DROP TABLE name_folds"_s,
         u"Добавлено: названия для поиска\n"_s},
        {"table, reindex", "reindex", u"DROP TABLE name_folds"_s, u"DROP TABLE name_folds"_s,
         u"Названия для поиска собраны заново: 3\n"_s},
        {"a trigger, upgrade", "upgrade", u"DROP TRIGGER name_folds_names ON names"_s,
         u"DROP TRIGGER name_folds_names_update"_s, u"Добавлено: названия для поиска\n"_s},
        {"a trigger, reindex", "reindex", u"DROP TRIGGER name_folds_names ON names"_s,
         u"DROP TRIGGER name_folds_names_update"_s, u"Названия для поиска собраны заново: 3\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            rt::Connection db;
            open(db);
            data::createNameFolds(db);
            db.exec(onServer() ? c.dropServer : c.dropFile);
            EXPECT_FALSE(data::hasNameFolds(db));
        }
        const AdminRun r = test::runAdmin({QString::fromLatin1(c.command), reg->name()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.said)) << r.out.toStdString();
        rt::Connection db;
        open(db);
        EXPECT_TRUE(data::hasNameFolds(db));
        EXPECT_EQ(test::keptNameFolds(db), Folded);
        // Kept again by whoever writes.
        db.exec(u"UPDATE names SET fullname = 'Ёлкинский ЛПХ' WHERE id = 1"_s);
        data::foldKeptNames(db);
        EXPECT_EQ(test::keptNameFolds(db).value(2), u"1/1/2/Ёлкинский ЛПХ/елкинский лпх"_s);
        db.exec(u"UPDATE names SET fullname = 'Ёлкинский леспромхоз' WHERE id = 1"_s);
    }
}

TEST_P(NameFoldsAdmin, ReindexWantsTheTable)
{
    const AdminRun r = test::runAdmin({u"reindex"_s, reg->name()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(u"talven-admin upgrade"_s)) << r.err.toStdString();
}

// A register set up on a server before the name search had its functions:
// upgrade makes them, then the folds with them.
// A file gets the functions from the program that opens it: only a server
// register keeps them.
class NameFoldsAdminServer : public NameFoldsAdmin {};

TEST_P(NameFoldsAdminServer, UpgradeGivesAnOlderServerRegisterTheNameFunctions)
{
    {
        rt::Connection db;
        open(db);
        db.exec(u"DROP FUNCTION name_key(text) CASCADE"_s);
        db.exec(u"DROP FUNCTION name_fold(text) CASCADE"_s);
        EXPECT_FALSE(data::hasNameFunctions(db));
    }
    const AdminRun r = test::runAdmin({u"upgrade"_s, reg->name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u"Добавлено: функции поиска по названиям\n"_s)) << r.out.toStdString();
    rt::Connection db;
    open(db);
    EXPECT_TRUE(data::hasNameFunctions(db));
    EXPECT_EQ(test::keptNameFolds(db), Folded);
    rt::Statement st(db, u"SELECT count(*) FROM pg_indexes WHERE indexname IN "
                         u"('organisations_name_key', 'names_name_key')"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 2);
}

// The backup leaves the folds out, so its script is the one of the register
// without them; a restore folds the names it restored.
TEST_P(NameFoldsAdmin, BackupLeavesThemOutAndRestoreFoldsAgain)
{
    const QString without = work.file(u"without.sql"_s), with = work.file(u"with.sql"_s);
    ASSERT_EQ(test::runAdmin({u"backup"_s, reg->name(), without}).exitCode, 0);
    {
        rt::Connection db;
        open(db);
        data::createNameFolds(db);
    }
    ASSERT_EQ(test::runAdmin({u"backup"_s, reg->name(), with}).exitCode, 0);
    // Past the header (its line 4 is the time of the backup).
    const auto body = [](const QString& file) {
        const QByteArray script = test::readFile(file);
        qsizetype at = 0;
        for (int line = 0; line < 8 && at >= 0; ++line)
            at = script.indexOf('\n', at) + 1;
        return script.mid(at);
    };
    EXPECT_FALSE(body(with).isEmpty());
    EXPECT_TRUE(body(with) == body(without));
    EXPECT_FALSE(test::readFile(with).contains("name_folds"));

    {
        rt::Connection db;
        open(db);
        db.exec(u"UPDATE organisations SET shortname = 'Фабрика' WHERE id = 1"_s);
        data::rebuildNameFolds(db);
    }
    const AdminRun r = test::runAdmin({u"restore"_s, with, reg->name()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    rt::Connection db;
    open(db);
    EXPECT_EQ(test::keptNameFolds(db), Folded);
}

TALVEN_ON_BOTH_ENGINES(NameFoldsAdmin);
INSTANTIATE_TEST_SUITE_P(Server, NameFoldsAdminServer,
                         ::testing::Values(test::EngineCase{test::Engine::Server, {}, {}}), test::engineName);

} // namespace
