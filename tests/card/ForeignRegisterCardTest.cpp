// The card on a register made by another tool (numbers stored as text,
// columns in another order, detail row keys not named id): it shows the
// stored values, stores a changed one, and numbers and stores a new row.
#include "CardFixture.h"

#include "support/ForeignRegister.h"

namespace {

class ForeignRegisterCard : public CardTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const QString path = work.file(u"talvendata.sdb"_s);
        QFile::remove(path);
        test::createForeignRegister(
            path, u"INSERT INTO branches (id, parent_id, code, title) VALUES "
                  u"(1, '0', '1', 'Промышленность'), (3, '1', '1', 'Машиностроение');"
                  u"INSERT INTO supervisors (id, name, position) VALUES (5, 'Петров', 'Специалист');"
                  u"INSERT INTO organisations (id, shortname, code, num, subbranch, branch, kurator_id, "
                  u"ownership, profile, form_recieve, arch_staff, date_movement, store_years) VALUES "
                  u"(1, 'Завод', '01.01-10', '10', '3', '1', '5', '3', '2', '1', '7', '2001', '255');"
                  u"INSERT INTO losses (lid, org_id, reason) VALUES (7, '1', 'Пожар');"_s);
        start();
    }
};

TEST_F(ForeignRegisterCard, ShowsStoresAndNumbers)
{
    openOrg(1, [&](TOrgFrm& c) {
        EXPECT_EQ(c.edShortname->text(), u"Завод"_s);
        EXPECT_EQ(rt::asInt(c.cbOwnership->code()), 3);
        EXPECT_EQ(rt::asInt(c.edStaff->value()), 7);
        EXPECT_EQ(rt::asInt(c.edTrans->value()), 2001);
        EXPECT_TRUE(c.chbTillTerminated->isChecked()) << "255 stored as text";
        c.edDirector->setValue(u"Иванов"_s);
        c.btnOk->click();
    });
    EXPECT_EQ(stored(u"SELECT director FROM organisations WHERE id = 1"_s), QVariant(u"Иванов"_s));

    expand(1);
    select(node(3));
    openNew([&](TOrgFrm& c) {
        EXPECT_EQ(c.edCode->text(), u"01.01-11"_s) << "10 stored as text is the highest number";
        fillRequired(c);
        c.btnOk->click();
    });
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE num = 11 AND code = '01.01-11'"_s), 1);
    EXPECT_TRUE(script.messages().isEmpty()) << script.messages().first().text.toStdString();
}

} // namespace
