#include "DataModuleFixture.h"

namespace {

class Branches : public DataModuleTest {
protected:
    quint16 add(const QString& title, quint16 parent = 0) { return mod->AddBranch(title, parent); }
    void setCode(quint16 id, int code)
    {
        rt::Statement st(mod->myServer, u"UPDATE branches SET code = ?1 WHERE id = ?2"_s);
        st.bind(1, code).bind(2, qlonglong(id));
        st.exec();
    }
    qlonglong count(const QString& sql)
    {
        rt::Statement st(mod->myServer, sql);
        st.step();
        return st.int64(0);
    }
};

TEST_P(Branches, CodesAndTitles)
{
    TDBModData& m = start();
    const quint16 a = add(u"Промышленность"_s);
    EXPECT_EQ(m.GetBranchCode(a), u"01"_s);
    const quint16 s1 = add(u"Машиностроение"_s, a);
    const quint16 s2 = add(u"Пищевая"_s, a);
    EXPECT_EQ(m.GetBranchCode(s2), u"01.02"_s);
    EXPECT_EQ(m.GetBranchTitle(s1), u"Машиностроение"_s);
    EXPECT_EQ(m.GetBranchTitle(999), u"Отрасль не найдена"_s);
    EXPECT_EQ(m.GetBranchCode(999), QString());

    struct Case {
        int parentCode, ownCode;
        QString text;
    };
    const Case cases[] = {
        {1, 9, u"01.09"_s}, {1, 10, u"01.10"_s}, {1, 100, u"01.100"_s}, {100, 1, u"100.01"_s}};
    for (const Case& c : cases) {
        setCode(a, c.parentCode);
        setCode(s1, c.ownCode);
        EXPECT_EQ(m.GetBranchCode(s1), c.text);
    }
    EXPECT_EQ(m.GetBranchCode(a), u"100"_s);
}

TEST_P(Branches, NextCodeIsMaximumPlusOneAndRefusesPast255)
{
    TDBModData& m = start();
    EXPECT_EQ(m.NextBranchCode(0), 1);
    const quint16 a = add(u"А"_s);
    add(u"Б"_s);
    const quint16 c = add(u"В"_s);
    m.DeleteBranch(c);
    EXPECT_EQ(m.NextBranchCode(0), 3) << "the deleted highest code comes again";
    const quint16 sub = add(u"Под"_s, a);
    EXPECT_EQ(m.GetBranchCode(sub), u"01.01"_s);

    setCode(sub, 255);
    const qlonglong before = count(u"SELECT count(*) FROM branches"_s);
    EXPECT_THROW(m.AddBranch(u"Лишняя"_s, a), LimitError);
    EXPECT_EQ(count(u"SELECT count(*) FROM branches"_s), before) << "nothing is stored";

    // Ids past 16 bits would wrap around onto other branches.
    setCode(sub, 1);
    m.myServer.exec(onServer() ? u"SELECT setval(pg_get_serial_sequence('branches', 'id'), 65535)"_s
                               : u"UPDATE sqlite_sequence SET seq = 65535 WHERE name = 'branches'"_s);
    EXPECT_THROW(m.AddBranch(u"Ещё одна"_s, a), LimitError);
    EXPECT_EQ(count(u"SELECT count(*) FROM branches"_s), before);
}

TEST_P(Branches, RenameDeleteAndSubBranchIds)
{
    TDBModData& m = start();
    const quint16 a = add(u"А"_s);
    const quint16 b = add(u"Б"_s);
    const quint16 s1 = add(u"А1"_s, a);
    add(u"Б1"_s, b);
    const quint16 s3 = add(u"А2"_s, a);
    EXPECT_EQ(m.GetSubBranchIds(a), QString::number(s1) + u", "_s + QString::number(s3));
    EXPECT_EQ(m.GetSubBranchIds(s1), QString());

    EXPECT_TRUE(m.RenameBranch(a, u"Новое"_s));
    EXPECT_EQ(m.GetBranchTitle(a), u"Новое"_s);
    EXPECT_FALSE(m.RenameBranch(999, u"Х"_s));

    m.myServer.exec(u"INSERT INTO organisations (shortname, branch, subbranch, num, code) "
                    u"VALUES ('Орг', "_s +
                    QString::number(a) + u", "_s + QString::number(s1) + u", 1, '01.01-1')"_s);
    m.DeleteBranch(a);
    EXPECT_EQ(count(u"SELECT count(*) FROM branches WHERE id = "_s + QString::number(a) +
                    u" OR parent_id = "_s + QString::number(a)),
              0);
    EXPECT_EQ(count(u"SELECT count(*) FROM branches"_s), 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM organisations WHERE code = '01.01-1' AND subbranch = "_s +
                    QString::number(s1)),
              1)
        << "organisations keep their classification";
    m.DeleteBranch(999); // nothing to delete: no error
}

TEST_P(Branches, NumberingWithinASubBranch)
{
    TDBModData& m = start();
    const quint16 branch = add(u"Третья"_s);
    const quint16 sub = add(u"Первая"_s, branch);
    m.myOrgs->open();
    for (int i = 1; i <= 10; ++i) {
        m.NewOrganisation(branch, sub, u"03.01"_s);
        EXPECT_EQ(rt::asInt(m.myOrgs->value(u"num"_s)), i);
        EXPECT_EQ(m.myOrgs->value(u"code"_s), QVariant(u"03.01-"_s + QString::number(i)));
        EXPECT_EQ(rt::asInt(m.myOrgs->value(u"branch"_s)), branch);
        m.myOrgs->setValue(u"shortname"_s, u"Орг "_s + QString::number(i));
        m.myOrgs->post();
    }
    m.NewOrganisation(branch, sub, u"03.01"_s);
    EXPECT_EQ(rt::asInt(m.myOrgs->value(u"num"_s)), 11);
    m.myOrgs->cancel();
    m.NewOrganisation(branch, sub, u"03.01"_s);
    EXPECT_EQ(rt::asInt(m.myOrgs->value(u"num"_s)), 11) << "a cancelled row uses up no number";
    m.myOrgs->cancel();

    // With the highest number gone, the next numbering gives it again.
    ASSERT_TRUE(m.myOrgs->locate(u"num"_s, 10));
    m.myOrgs->deleteRecord();
    m.NewOrganisation(branch, sub, u"03.01"_s);
    EXPECT_EQ(rt::asInt(m.myOrgs->value(u"num"_s)), 10);
    m.myOrgs->cancel();

    m.NewOrganisation(0, 0, QString());
    for (const char* col : {"branch", "subbranch", "num", "code"})
        EXPECT_FALSE(m.myOrgs->value(QString::fromLatin1(col)).isValid()) << col;
    m.myOrgs->cancel();

    m.myServer.exec(u"UPDATE organisations SET num = 65535 WHERE num = 9"_s);
    const int rows = m.myOrgs->recordCount();
    EXPECT_THROW(m.NewOrganisation(branch, sub, u"03.01"_s), LimitError);
    EXPECT_EQ(m.myOrgs->recordCount(), rows) << "no row is added";
    EXPECT_EQ(m.myOrgs->state(), rt::DatasetState::Browse);
}

// A changed row pending in the sub-branch (the card moved it there and gave it
// the next number) is stored by the append: the new row numbers after it.
TEST_P(Branches, NumberingAfterAPendingChangedRowOfTheSameSubBranch)
{
    TDBModData& m = start();
    const quint16 branch = add(u"Третья"_s);
    const quint16 sub = add(u"Первая"_s, branch);
    m.myOrgs->open();
    m.NewOrganisation(branch, sub, u"03.01"_s);
    m.myOrgs->setValue(u"shortname"_s, u"Первая"_s);
    m.myOrgs->post();
    m.NewOrganisation(0, 0, QString());
    m.myOrgs->setValue(u"shortname"_s, u"Без отрасли"_s);
    m.myOrgs->post();

    m.myOrgs->edit();
    const quint16 moved = m.NextOrgNum(sub);
    m.myOrgs->setValue(u"subbranch"_s, qlonglong(sub));
    m.myOrgs->setValue(u"num"_s, qlonglong(moved));
    m.NewOrganisation(branch, sub, u"03.01"_s);
    EXPECT_EQ(rt::asInt(m.myOrgs->value(u"num"_s)), moved + 1);
    m.myOrgs->setValue(u"shortname"_s, u"Новая"_s);
    m.myOrgs->post();
    EXPECT_EQ(
        count(u"SELECT count(DISTINCT num) FROM organisations WHERE subbranch = "_s + QString::number(sub)),
        3);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(Branches);
