#include "DataModuleFixture.h"

namespace {

// One of the three lists whose operations belong to the data module.
struct DetailList {
    const char* what;
    rt::Dataset* TDBModData::*dataset;
    void (TDBModData::*add)();
    void (TDBModData::*post)();
    void (TDBModData::*remove)();
    const char* table;
    const char* column; // a text column the test types into
};

const DetailList Lists[] = {
    {"checks", &TDBModData::myChecks, &TDBModData::AddCheck, &TDBModData::PostCheck, &TDBModData::DeleteCheck,
     "events", "executive"},
    {"seminars", &TDBModData::mySeminars, &TDBModData::AddSeminar, &TDBModData::PostSeminar,
     &TDBModData::DeleteSeminar, "seminars", "topic"},
    {"renamings", &TDBModData::myNames, &TDBModData::AddRenaming, &TDBModData::PostRenaming,
     &TDBModData::DeleteRenaming, "names", "fullname"},
};

class DetailOps : public DataModuleTest {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO organisations (id, shortname, nextcheck) VALUES "
                 u"(1, 'Школа № 5', '2020-05-10'), (2, 'Больница', NULL)"_s);
        exec(db, u"INSERT INTO events (org_id, executive) VALUES (1, 'Иванова'), (2, 'Другая')"_s);
        exec(db, u"INSERT INTO seminars (org_id, topic) VALUES (1, 'Номенклатура дел'), (2, 'Другой')"_s);
        exec(db, u"INSERT INTO names (org_id, fullname) VALUES (1, 'Школа № 5 г. Н'), (2, 'Другое')"_s);
        // The database refuses a row whose text is "отказ".
        for (const DetailList& l : Lists)
            test::refuseRows(db, u"refuse_"_s + QString::fromLatin1(l.table), u"INSERT"_s,
                             QString::fromLatin1(l.table),
                             u"NEW.%1 = 'отказ'"_s.arg(QString::fromLatin1(l.column)));
    }

    TDBModData& startOnSchool()
    {
        TDBModData& m = start();
        m.myOrgs->open();
        EXPECT_TRUE(m.myOrgs->locate(u"id"_s, 1));
        return m;
    }

    QStringList stored(const DetailList& l, int orgId)
    {
        rt::Statement st(mod->myServer, u"SELECT %1 FROM %2 WHERE org_id = ?1 ORDER BY id"_s.arg(
                                            QString::fromLatin1(l.column), QString::fromLatin1(l.table)));
        st.bind(1, orgId);
        QStringList values;
        while (st.step())
            values << rt::asText(st.value(0));
        return values;
    }
    int storedWithoutOrganisation(const DetailList& l)
    {
        rt::Statement st(mod->myServer,
                         u"SELECT count(*) FROM %1 WHERE org_id IS NULL"_s.arg(QString::fromLatin1(l.table)));
        st.step();
        return int(st.int64(0));
    }
};

TEST_P(DetailOps, AddOpensTheListAndAppendsARowOfTheOrganisation)
{
    TDBModData& m = startOnSchool();
    for (const DetailList& l : Lists) {
        SCOPED_TRACE(l.what);
        rt::Dataset* ds = m.*l.dataset;
        const QString column = QString::fromLatin1(l.column);
        ASSERT_FALSE(ds->isOpen());
        (m.*l.add)();
        ASSERT_TRUE(ds->isOpen());
        EXPECT_EQ(ds->state(), rt::DatasetState::Insert);
        EXPECT_EQ(ds->recordCount(), 2) << "the organisation's row and the new one";
        EXPECT_EQ(rt::asInt(ds->value(u"org_id"_s)), 1);
        // An unchanged new row is dropped by the next Add, a changed one posted.
        (m.*l.add)();
        EXPECT_EQ(ds->recordCount(), 2);
        ds->setValue(column, u"Новая"_s);
        (m.*l.add)();
        EXPECT_EQ(ds->recordCount(), 3);
        EXPECT_EQ(stored(l, 1).size(), 2);
        // Post stores the pending row; with nothing pending it does nothing.
        ds->setValue(column, u"Ещё одна"_s);
        (m.*l.post)();
        EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
        (m.*l.post)();
        EXPECT_EQ(stored(l, 1).size(), 3);
        EXPECT_EQ(stored(l, 1).last(), u"Ещё одна"_s);
        ds->close();
    }
}

TEST_P(DetailOps, DeleteRemovesTheCurrentRowOrDropsANewOne)
{
    TDBModData& m = startOnSchool();
    for (const DetailList& l : Lists) {
        SCOPED_TRACE(l.what);
        rt::Dataset* ds = m.*l.dataset;
        (m.*l.add)();
        (m.*l.remove)(); // only discards the row just appended
        EXPECT_EQ(ds->state(), rt::DatasetState::Browse);
        EXPECT_EQ(ds->recordCount(), 1);
        EXPECT_EQ(stored(l, 1).size(), 1);
        (m.*l.remove)(); // at once, without a question
        EXPECT_EQ(ds->recordCount(), 0);
        EXPECT_TRUE(stored(l, 1).isEmpty());
        EXPECT_EQ(stored(l, 2).size(), 1) << "another organisation's rows stay";
        // An empty list: the data layer's message, nothing changes.
        try {
            (m.*l.remove)();
            ADD_FAILURE() << "deleting from an empty list must fail";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.message(), u"Операция невозможна: набор данных пуст"_s);
        }
        EXPECT_EQ(stored(l, 2).size(), 1);
        ds->close();
    }
}

TEST_P(DetailOps, ARefusedPostKeepsTheRowPendingWithWhatWasTyped)
{
    TDBModData& m = startOnSchool();
    for (const DetailList& l : Lists) {
        SCOPED_TRACE(l.what);
        rt::Dataset* ds = m.*l.dataset;
        const QString column = QString::fromLatin1(l.column);
        (m.*l.add)();
        ds->setValue(column, u"отказ"_s);
        EXPECT_THROW((m.*l.post)(), rt::DbError);
        EXPECT_EQ(ds->state(), rt::DatasetState::Insert);
        EXPECT_EQ(rt::asText(ds->value(column)), u"отказ"_s);
        EXPECT_EQ(stored(l, 1).size(), 1);
        ds->setValue(column, u"принято"_s);
        (m.*l.post)();
        EXPECT_EQ(stored(l, 1).last(), u"принято"_s);
        ds->close();
    }
}

// A new organisation not stored yet has no id: its lists take no rows, so no
// detail row is ever stored without its organisation.
TEST_P(DetailOps, NoRowUnderAnOrganisationNotStoredYet)
{
    TDBModData& m = start();
    m.myOrgs->open();
    m.NewOrganisation(0, 0, QString());
    for (const DetailList& l : Lists) {
        SCOPED_TRACE(l.what);
        rt::Dataset* ds = m.*l.dataset;
        try {
            (m.*l.add)();
            ADD_FAILURE() << "a row without its organisation";
        } catch (const rt::Error& e) {
            EXPECT_EQ(e.message(), u"Операция невозможна: основная запись не сохранена"_s);
        }
        EXPECT_EQ(ds->recordCount(), 0);
        EXPECT_EQ(m.myOrgs->state(), rt::DatasetState::Insert) << "the organisation stays as it was";
    }
    m.myOrgs->setValue(u"shortname"_s, u"Новая"_s);
    m.myOrgs->post();
    m.AddRenaming();
    m.myNames->setValue(u"fullname"_s, u"Прежнее имя"_s);
    m.PostRenaming();
    EXPECT_EQ(stored(Lists[2], int(rt::asInt(m.myOrgs->value(u"id"_s)))), QStringList{u"Прежнее имя"_s});
    for (const DetailList& l : Lists)
        EXPECT_EQ(storedWithoutOrganisation(l), 0) << l.what;
}

// PostCheck runs the rule: the organisation is left pending with the later date.
TEST_P(DetailOps, PostCheckMovesNextCheckAndLeavesTheOrganisationPending)
{
    TDBModData& m = startOnSchool();
    m.AddCheck();
    m.myChecks->setValue(u"type"_s, 2);
    m.myChecks->setValue(u"date"_s, QDate(2021, 3, 4));
    m.myChecks->setValue(u"result"_s, 1);
    m.PostCheck();
    EXPECT_EQ(m.myOrgs->state(), rt::DatasetState::Edit);
    EXPECT_EQ(m.myOrgs->value(u"nextcheck"_s), QVariant(u"2021-03-04"_s));
    rt::Statement st(m.myServer, u"SELECT nextcheck FROM organisations WHERE id = 1"_s);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0), QVariant(u"2020-05-10"_s)) << "stored only with the organisation";
    // A second, earlier check leaves the date as it is.
    m.AddCheck();
    m.myChecks->setValue(u"date"_s, QDate(2020, 1, 1));
    m.myChecks->setValue(u"result"_s, 2);
    m.PostCheck();
    EXPECT_EQ(m.myOrgs->value(u"nextcheck"_s), QVariant(u"2021-03-04"_s));
}

// Removing an organisation takes every detail row of it, in one transaction:
// a detail table that refuses leaves the organisation and all its rows stored.
TEST_P(DetailOps, DeleteOrganisationTakesItsDetailRowsOrNothing)
{
    TDBModData& m = startOnSchool();
    for (const char* sql : {"INSERT INTO documents (org_id, doctype) VALUES (1, 1), (2, 1)",
                            "INSERT INTO losses (org_id, caption) VALUES (1, 'Пожар'), (2, 'Другой')"})
        m.myServer.exec(QString::fromUtf8(sql));
    test::refuseRows(m.myServer, u"keep_other"_s, u"DELETE"_s, u"names"_s, u"OLD.fullname = 'Другое'"_s);
    const auto rowsOf = [&](int orgId) {
        int n = 0;
        for (const char* table : {"organisations", "documents", "losses", "events", "seminars", "names"}) {
            rt::Statement st(m.myServer, u"SELECT count(*) FROM %1 WHERE %2 = ?1"_s.arg(
                                             QString::fromLatin1(table),
                                             qstrcmp(table, "organisations") == 0 ? u"id"_s : u"org_id"_s));
            st.bind(1, orgId);
            st.step();
            n += int(st.int64(0));
        }
        return n;
    };
    ASSERT_EQ(rowsOf(1), 6);
    ASSERT_EQ(rowsOf(2), 6);
    // A renaming pending under the school is dropped, not stored on the way
    // (it would be counted among the school's rows).
    m.AddRenaming();
    m.myNames->setValue(u"fullname"_s, u"Несохранённое"_s);

    m.DeleteOrganisation();
    EXPECT_EQ(rowsOf(1), 0);
    EXPECT_EQ(rowsOf(2), 6);
    ASSERT_EQ(m.myOrgs->recordCount(), 1);
    EXPECT_EQ(rt::asInt(m.myOrgs->value(u"id"_s)), 2);

    EXPECT_THROW(m.DeleteOrganisation(), rt::Error);
    EXPECT_EQ(rowsOf(2), 6);
    ASSERT_EQ(m.myOrgs->recordCount(), 1);
    EXPECT_EQ(rt::asInt(m.myOrgs->value(u"id"_s)), 2);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(DetailOps);
