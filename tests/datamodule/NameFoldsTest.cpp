// The kept folded names: the data module keeps them with every name it
// stores, and the search finds by them exactly what folding every name finds,
// also after other programs changed names behind the program's back.
#include "data/NameFolds.h"
#include "data/DBModUnit.h"
#include "data/NameRules.h"
#include "support/NameFoldRows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

void seedNames(rt::Connection& db)
{
    db.exec(u"INSERT INTO organisations (id, code, shortname) VALUES "
            u"(1, '01.01-1', 'ООО «Ромашка»'),"
            u"(2, '01.01-2', 'Завод «Звёздочка»'),"
            u"(3, '01.01-3', 'Общество с ограниченной ответственностью Ромашка'),"
            u"(4, '01.01-4', 'Лесхоз'),"
            u"(5, '01.01-5', 'Школа № 5'),"
            u"(6, '01.01-6', NULL),"
            u"(7, '01.01-7', 'Дом-Быта')"_s);
    db.exec(u"INSERT INTO names (id, org_id, fullname, date_s, date_e) VALUES "
            u"(1, 4, 'Ёлкинский леспромхоз', '1950-03-01', '1991-12-31'),"
            u"(2, 4, 'ромашка ООО', NULL, '1949-01-01'),"
            u"(3, 5, 'Школа-семилетка', NULL, NULL),"
            u"(4, 7, 'Комбинат бытовых услуг', NULL, '1990-01-01')"_s);
}

// The rows a rebuild would keep, in the order of the kept ones.

QStringList fresh(rt::Connection& db)
{
    return test::fiveColumnRows(
        db, u"SELECT 0 AS kind, id, id, shortname, name_fold(shortname) FROM organisations "
            u"UNION ALL SELECT 1, id, org_id, fullname, name_fold(fullname) FROM names ORDER BY 1, 2"_s);
}

// Texts that find by current names, former names, both, none.
const QStringList Texts{u"ромашка"_s,
                        u"ООО «РОМАШКА»"_s,
                        u"звездочка завод"_s,
                        u"леспромхоз ёлкинский"_s,
                        u"лесхоз ёлкинский"_s,
                        u"лесхоз ромашка ёлкинский"_s,
                        u"ёлкинский школа"_s,
                        u"дом-быта"_s,
                        u"быта комбинат"_s,
                        u"школа-семилетка № 5"_s,
                        u"заря"_s,
                        u"луч артель"_s,
                        u"100%"_s,
                        u"о'в"_s,
                        u"фабрика ромашка"_s,
                        u"дом_"_s,
                        u"a\\b"_s,
                        u"«»"_s};

class NameFolds : public test::EngineTest {
protected:
    void SetUp() override
    {
        TDBModData::ConnectFailedDelayMs = 0;
        reg.emplace(engine(), work, [](rt::Connection& db) {
            seedNames(db);
            data::createNameFolds(db);
        });
    }
    void TearDown() override { mod.reset(); }

    TDBModData& start()
    {
        mod = std::make_unique<TDBModData>();
        EXPECT_FALSE(mod->ConnectFailed) << mod->ConnectProblem.toStdString();
        mod->myOrgs->open();
        mod->myNames->open();
        return *mod;
    }

    QList<qlonglong> found(const QString& condition)
    {
        mod->myOrgs->setFilter(condition);
        QList<qlonglong> ids;
        for (int row = 0; row < mod->myOrgs->recordCount(); ++row)
            ids << rt::asInt(mod->myOrgs->value(row, mod->myOrgs->columnIndex(u"id"_s)));
        std::sort(ids.begin(), ids.end());
        mod->myOrgs->setFilter(QString());
        return ids;
    }

    // Every text finds through the kept folds what folding every name finds.
    void expectSameFound()
    {
        for (const QString& text : Texts)
            EXPECT_EQ(found(mod->NameSearchCondition(text)), found(data::nameSearchCondition(text)))
                << text.toStdString();
    }

    test::ScopedWorkDir work;
    std::optional<test::TestRegister> reg;
    std::unique_ptr<TDBModData> mod;
};

TEST_P(NameFolds, FollowEveryNameTheDataModuleWrites)
{
    TDBModData& m = start();
    ASSERT_TRUE(m.HasNameFolds);
    EXPECT_EQ(test::keptNameFolds(m.myServer), fresh(m.myServer));
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"organisation renamed",
         [&] {
             ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(2)));
             m.myOrgs->edit();
             m.myOrgs->setValue(u"shortname"_s, u"Фабрика «Заря»"_s);
             m.myOrgs->post();
         }},
        {"organisation added",
         [&] {
             m.myOrgs->append();
             m.myOrgs->setValue(u"code"_s, u"01.01-8"_s);
             m.myOrgs->setValue(u"shortname"_s, u"Артель «Луч»"_s);
             m.myOrgs->post();
         }},
        {"former name added",
         [&] {
             ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(1)));
             m.AddRenaming();
             m.myNames->setValue(u"fullname"_s, u"Фабрика «Ромашка»"_s);
             m.PostRenaming();
         }},
        {"former name changed",
         [&] {
             ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(4)));
             ASSERT_TRUE(m.myNames->locate(u"id"_s, qlonglong(1)));
             m.myNames->edit();
             m.myNames->setValue(u"fullname"_s, u"Ёлкинский ЛПХ"_s);
             m.PostRenaming();
         }},
        {"former name deleted",
         [&] {
             ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(7)));
             ASSERT_TRUE(m.myNames->locate(u"id"_s, qlonglong(4)));
             m.DeleteRenaming();
         }},
        {"organisation deleted with its former names",
         [&] {
             ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(4)));
             m.DeleteOrganisation();
         }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        write();
        EXPECT_EQ(test::keptNameFolds(m.myServer), fresh(m.myServer));
        expectSameFound();
    }
    EXPECT_EQ(found(m.NameSearchCondition(u"заря"_s)), QList<qlonglong>{2});
    EXPECT_EQ(found(m.NameSearchCondition(u"луч"_s)), QList<qlonglong>{8});
    EXPECT_EQ(found(m.NameSearchCondition(u"фабрика ромашка"_s)), QList<qlonglong>{1});
    EXPECT_EQ(found(m.NameSearchCondition(u"лпх"_s)), QList<qlonglong>{});
}

// Another program (the sqlite3 shell, psql, an older version) changes names:
// the database keeps their rows (a file leaves them unfolded), and the search
// still finds exactly what folding finds.
TEST_P(NameFolds, FindAsBeforeWhenNamesChangedBehindTheProgram)
{
    TDBModData& m = start();
    rt::Connection other;
    reg->open(other);
    const std::pair<const char*, QString> changes[] = {
        {"current name", u"UPDATE organisations SET shortname = 'Фабрика «Заря»' WHERE id = 2"_s},
        {"current name emptied", u"UPDATE organisations SET shortname = NULL WHERE id = 1"_s},
        {"organisation added", u"INSERT INTO organisations (id, code, shortname) VALUES (9, '9', 'Луч')"_s},
        {"former name added", u"INSERT INTO names (id, org_id, fullname) VALUES (9, 3, 'Артель Луч')"_s},
        {"former name changed", u"UPDATE names SET fullname = 'Комбинат «Фабрика»' WHERE id = 4"_s},
        {"former name moved", u"UPDATE names SET org_id = 3 WHERE id = 2"_s},
        {"former name deleted", u"DELETE FROM names WHERE id = 1"_s},
        {"organisation deleted", u"DELETE FROM organisations WHERE id = 5"_s},
    };
    for (const auto& [what, sql] : changes) {
        SCOPED_TRACE(what);
        other.exec(sql);
        expectSameFound();
        EXPECT_EQ(test::fiveColumnRows(
                      m.myServer,
                      u"SELECT kind, row_id, org_id, source, 0 FROM name_folds ORDER BY kind, row_id"_s),
                  test::fiveColumnRows(m.myServer,
                                       u"SELECT 0 AS kind, id, id, shortname, 0 FROM organisations UNION ALL "
                                       u"SELECT 1, id, org_id, fullname, 0 FROM names ORDER BY 1, 2"_s));
    }
    EXPECT_EQ(found(m.NameSearchCondition(u"заря"_s)), QList<qlonglong>{2});
    EXPECT_EQ(found(m.NameSearchCondition(u"звездочка"_s)), QList<qlonglong>{});
    EXPECT_EQ(found(m.NameSearchCondition(u"луч артель"_s)), QList<qlonglong>{3});
    EXPECT_EQ(found(m.NameSearchCondition(u"ромашка"_s)), QList<qlonglong>{3});
    EXPECT_EQ(found(m.NameSearchCondition(u"ёлкинский"_s)), QList<qlonglong>{});
    EXPECT_EQ(found(m.NameSearchCondition(u"фабрика дом"_s)), QList<qlonglong>{7});
    EXPECT_EQ(found(m.NameSearchCondition(u"школа"_s)), QList<qlonglong>{});
    // Folded again, the rows are kept as they are stored now.
    data::rebuildNameFolds(other);
    EXPECT_EQ(test::keptNameFolds(m.myServer), fresh(m.myServer));
    expectSameFound();
}

// A register without the table: nothing kept, the search folds every name.
TEST_P(NameFolds, ARegisterWithoutThemSearchesAsBefore)
{
    {
        rt::Connection db;
        reg->open(db);
        if (onServer()) {
            db.exec(u"DROP TRIGGER name_folds_org ON organisations"_s);
            db.exec(u"DROP TRIGGER name_folds_names ON names"_s);
        } else {
            for (const char* t :
                 {"org_insert", "org_update", "org_delete", "names_insert", "names_update", "names_delete"})
                db.exec(u"DROP TRIGGER name_folds_"_s + QString::fromLatin1(t));
        }
        db.exec(u"DROP TABLE name_folds"_s);
    }
    TDBModData& m = start();
    EXPECT_FALSE(m.HasNameFolds);
    EXPECT_EQ(m.NameSearchCondition(u"леспромхоз ёлкинский"_s),
              data::nameSearchCondition(u"леспромхоз ёлкинский"_s));
    m.myOrgs->edit();
    m.myOrgs->setValue(u"shortname"_s, u"Фабрика"_s);
    m.myOrgs->post();
    EXPECT_FALSE(data::hasNameFolds(m.myServer));
    EXPECT_EQ(found(m.NameSearchCondition(u"фабрика"_s)).size(), 1);
}

// The table dropped by hand, its triggers left behind: the program stores
// names as in a register without folded names.
TEST_P(NameFolds, ATableDroppedByHandLeavesNoWriteFailing)
{
    {
        rt::Connection db;
        reg->open(db);
        db.exec(u"DROP TABLE name_folds"_s);
        ASSERT_TRUE(data::hasOrphanNameFoldTriggers(db));
    }
    TDBModData& m = start();
    EXPECT_FALSE(m.HasNameFolds);
    EXPECT_FALSE(data::hasOrphanNameFoldTriggers(m.myServer));
    ASSERT_TRUE(m.myOrgs->locate(u"id"_s, qlonglong(2)));
    m.myOrgs->edit();
    m.myOrgs->setValue(u"shortname"_s, u"Фабрика «Заря»"_s);
    m.myOrgs->post();
    m.AddRenaming();
    m.myNames->setValue(u"fullname"_s, u"Завод «Звёздочка»"_s);
    m.PostRenaming();
    m.myOrgs->append();
    m.myOrgs->setValue(u"code"_s, u"01.01-8"_s);
    m.myOrgs->setValue(u"shortname"_s, u"Артель «Луч»"_s);
    m.myOrgs->post();
    EXPECT_EQ(found(m.NameSearchCondition(u"заря звездочка"_s)), QList<qlonglong>{2});
    EXPECT_EQ(found(m.NameSearchCondition(u"луч"_s)).size(), 1);
    // Another program's writes do not fail either.
    rt::Connection other;
    reg->open(other);
    other.exec(u"INSERT INTO organisations (id, code, shortname) VALUES (9, '9', 'Заря')"_s);
    other.exec(u"DELETE FROM names"_s);
    EXPECT_FALSE(data::hasNameFolds(other));
}

TALVEN_ON_BOTH_ENGINES(NameFolds);

} // namespace
