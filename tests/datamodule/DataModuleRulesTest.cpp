#include "DataModuleFixture.h"

namespace {

class Rules : public DataModuleTest {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO supervisors (name, position) VALUES "
                 u"('Петрова Анна Ивановна', 'Специалист 1-ой категории'),"
                 u"('Андреев Олег Петрович', 'Главный специалист'),"
                 u"('андреев олег петрович', 'Ведущий специалист')"_s);
        exec(db, u"INSERT INTO organisations (shortname, subbranch, nextcheck) VALUES "
                 u"('Школа № 5', 1, NULL),"
                 u"('ГБУЗ «Городская больница»', 2, '2020-05-10'),"
                 u"('Архив ЁЛОЧНОЙ фабрики', 1, NULL),"
                 u"(NULL, 2, NULL)"_s);
    }

    qlonglong orgId(const QString& name)
    {
        rt::Statement st(mod->myServer, u"SELECT id FROM organisations WHERE shortname = ?1"_s);
        st.bind(1, name);
        return st.step() ? st.int64(0) : -1;
    }
};

TEST_P(Rules, MyLowerInSql)
{
    TDBModData& m = start();
    struct Case {
        QString sql;
        QVariant expected;
    };
    const Case cases[] = {
        {u"SELECT my_lower('ЁЛКА И ЯБЛОКО')"_s, u"ёлка и яблоко"_s},
        {u"SELECT my_lower('Mixed Кейс')"_s, u"mixed кейс"_s},
        {u"SELECT my_lower(NULL)"_s, u""_s},
        {u"SELECT my_lower(12)"_s, u"12"_s},
    };
    for (const Case& c : cases) {
        // A server's function takes text only (a file's column takes numbers too).
        if (onServer() && c.sql.contains(u"12"_s))
            continue;
        rt::Statement st(m.myServer, c.sql);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.columnClass(0), rt::StorageClass::Text) << c.sql.toStdString();
        EXPECT_EQ(st.value(0), c.expected) << c.sql.toStdString();
    }
}

TEST_P(Rules, SupervisorLookUps)
{
    TDBModData& m = start();
    // Names equal but for letter case sort together, in the order they were stored.
    EXPECT_EQ(m.GetVisorNames(), (QStringList{u"Андреев Олег Петрович"_s, u"андреев олег петрович"_s,
                                              u"Петрова Анна Ивановна"_s}));
    m.myVisors->last();
    const int before = m.myVisors->currentRow();
    EXPECT_EQ(m.GetVisorId(u"Андреев Олег Петрович"_s), 2);
    EXPECT_EQ(m.GetVisorId(u"андреев олег петрович"_s), 3);
    EXPECT_EQ(m.GetVisorId(u"АНДРЕЕВ ОЛЕГ ПЕТРОВИЧ"_s), 0) << "names compare exactly";
    EXPECT_EQ(m.GetVisorId(u"Никто"_s), 0);
    EXPECT_EQ(m.myVisors->currentRow(), before) << "the look-up does not move the list";
}

TEST_P(Rules, LocateOrgByNameDropsTheFilterAndOrdersByName)
{
    TDBModData& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"subbranch = 2"_s);
    m.myOrgs->setOrder(u"id DESC"_s);
    ASSERT_EQ(m.myOrgs->recordCount(), 2);

    EXPECT_TRUE(m.LocateOrgByName(u"ёлочн"_s));
    EXPECT_EQ(m.myOrgs->filter(), QString());
    EXPECT_EQ(m.myOrgs->recordCount(), 4);
    ASSERT_EQ(m.myOrgs->order().size(), 1);
    EXPECT_EQ(m.myOrgs->order().first().column, u"shortname"_s);
    EXPECT_FALSE(m.myOrgs->order().first().descending);
    EXPECT_EQ(rt::asText(m.myOrgs->value(u"shortname"_s)), u"Архив ЁЛОЧНОЙ фабрики"_s);

    const int row = m.myOrgs->currentRow();
    EXPECT_FALSE(m.LocateOrgByName(u"нет такой"_s));
    EXPECT_EQ(m.myOrgs->currentRow(), row);
}

// The latest check with a result moves nextcheck forward and never back.
TEST_P(Rules, NextCheckRule)
{
    struct Case {
        const char* what;
        QVariant orgNext;
        QVariant date;
        QVariant result;
        QVariant expected;
        bool editing;
    };
    const Case cases[] = {
        {"later result moves it", u"2020-05-10"_s, u"2021-01-02"_s, 1, u"2021-01-02"_s, true},
        {"empty nextcheck takes it", QVariant(), u"2019-03-04"_s, 2, u"2019-03-04"_s, true},
        {"earlier date leaves it", u"2020-05-10"_s, u"2020-01-01"_s, 1, u"2020-05-10"_s, false},
        {"same date leaves it", u"2020-05-10"_s, u"2020-05-10"_s, 1, u"2020-05-10"_s, false},
        {"no result leaves it", u"2020-05-10"_s, u"2022-01-01"_s, QVariant(), u"2020-05-10"_s, false},
        {"result without date leaves it", u"2020-05-10"_s, QVariant(), 1, u"2020-05-10"_s, false},
    };
    TDBModData& m = start();
    m.myOrgs->open();
    ASSERT_TRUE(m.myOrgs->locate(u"shortname"_s, u"Школа № 5"_s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.myOrgs->setValue(u"nextcheck"_s, c.orgNext);
        m.myOrgs->post();
        m.myChecks->open();
        m.myChecks->append();
        m.myChecks->setValue(u"type"_s, 1);
        m.myChecks->setValue(u"date"_s, c.date);
        m.myChecks->setValue(u"result"_s, c.result);
        m.myChecks->post();
        EXPECT_EQ(m.myOrgs->value(u"nextcheck"_s), c.expected);
        EXPECT_EQ(m.myOrgs->isEditing(), c.editing);
        m.myOrgs->cancel();
        m.myChecks->close();
    }
}

TEST_P(Rules, CheckRuleLeavesTheOrganisationUnsaved)
{
    TDBModData& m = start();
    m.myOrgs->open();
    ASSERT_TRUE(m.myOrgs->locate(u"shortname"_s, u"ГБУЗ «Городская больница»"_s));
    m.myChecks->open();
    m.myChecks->append();
    m.myChecks->setValue(u"date"_s, u"2024-02-03"_s);
    m.myChecks->setValue(u"result"_s, 1);
    m.myChecks->post();
    EXPECT_EQ(m.myOrgs->state(), rt::DatasetState::Edit);
    m.myOrgs->cancel();
    EXPECT_EQ(m.myOrgs->value(u"nextcheck"_s), QVariant(u"2020-05-10"_s)) << "cancel drops the new date";
    rt::Statement st(m.myServer, u"SELECT count(*) FROM events WHERE org_id = ?1"_s);
    st.bind(1, orgId(u"ГБУЗ «Городская больница»"_s));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 1) << "the check row itself is stored";
}

TEST_P(Rules, IdsAreNeverReusedAfterDeletingTheNewestOrganisation)
{
    TDBModData& m = start();
    m.myOrgs->open();
    m.myOrgs->last();
    const qlonglong newest = rt::asInt(m.myOrgs->value(u"id"_s));
    m.myOrgs->deleteRecord();
    m.NewOrganisation(0, 0, QString());
    m.myOrgs->setValue(u"shortname"_s, u"Новая"_s);
    m.myOrgs->post();
    EXPECT_GT(rt::asInt(m.myOrgs->value(u"id"_s)), newest);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(Rules);
