// The detail lists inside the card: their pages, scheduling a check from the
// list, and the check rule stored or dropped with the organisation.
#include "card/CardFixture.h"

#include "ui/card/OrgDocsLists.h"
#include "ui/card/OrgEventsLists.h"
#include "ui/card/OrgNamesList.h"

namespace {

// Types a check with a result into the card's checks list.
void typeCheck(TOrgFrm& c, const QString& date, const QString& result)
{
    c.EventsLists->btnNewCheck->click();
    QAbstractItemModel* model = c.EventsLists->grChecks->model();
    const int row = DBMod->myChecks->currentRow();
    model->setData(model->index(row, 1), date);
    model->setData(model->index(row, 2), result);
}

TEST_P(CardTest, TheListsStandOnTheirPages)
{
    openOrg(1, [&](TOrgFrm& c) {
        EXPECT_TRUE(c.TabSheet2->isAncestorOf(c.DocsLists->grDocs));
        EXPECT_TRUE(c.TabSheet2->isAncestorOf(c.DocsLists->grDocLoss));
        EXPECT_TRUE(c.TabSheet4->isAncestorOf(c.EventsLists->grChecks));
        EXPECT_TRUE(c.TabSheet4->isAncestorOf(c.EventsLists->grSeminar));
        EXPECT_TRUE(c.NamesPlace->isAncestorOf(c.NamesList->grNames));
        pickTab(c, TOrgFrm::PageHistory);
        EXPECT_TRUE(c.NamesList->grNames->isVisible());
        EXPECT_EQ(c.NamesList->grNames->model()->index(0, 0).data().toString(), u"Завод имени Ленина"_s);
        pickTab(c, TOrgFrm::PageDocs);
        c.DocsLists->btnNewDocs->click();
        c.DocsLists->btnNewDocs->click();
        c.btnOk->click();
    });
    EXPECT_EQ(stored(u"SELECT group_concat(doctype) FROM documents WHERE org_id = 1"_s), QVariant(u"1,2"_s));
}

// "Запланировать проверку...": the card titled with the name, on "Мероприятия",
// one new check pending; "Сохранить" stores it, "Отменить" drops it.
TEST_P(CardTest, SchedulingACheckOpensTheCardOnItsNewRow)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Сохранить" : "Отменить");
        ASSERT_TRUE(orgs().locate(u"id"_s, 1));
        onCard([&](TOrgFrm& c) {
            EXPECT_EQ(c.windowTitle(), u"Завод"_s);
            EXPECT_EQ(c.PageControl1->currentIndex(), TOrgFrm::PageEvents);
            EXPECT_TRUE(c.EventsLists->grChecks->isVisible());
            EXPECT_EQ(DBMod->myChecks->state(), rt::DatasetState::Insert);
            EXPECT_EQ(c.EventsLists->grChecks->model()->rowCount(), 2) << "the earlier check and the new one";
            EXPECT_EQ(c.EventsLists->grChecks->currentIndex().row(), 1);
            c.EventsLists->grChecks->model()->setData(c.EventsLists->grChecks->model()->index(1, 4),
                                                      u"Андреева"_s);
            (save ? c.btnOk : c.btnCancel)->click();
        });
        test::trigger(w().N28);
        EXPECT_EQ(storedInt(u"SELECT count(*) FROM events WHERE org_id = 1"_s), save ? 2 : 1);
    }
    EXPECT_EQ(stored(u"SELECT executive FROM events WHERE org_id = 1 ORDER BY id DESC"_s),
              QVariant(u"Андреева"_s));
    EXPECT_TRUE(script.messages().isEmpty());
}

// A check saved with its own button moves nextcheck; the card's "Сохранить"
// stores the new date, "Отменить" drops it and keeps the check.
TEST_P(CardTest, TheCheckRuleIsStoredOrDroppedWithTheOrganisation)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Сохранить" : "Отменить");
        openOrg(1, [&](TOrgFrm& c) {
            pickTab(c, TOrgFrm::PageEvents);
            typeCheck(c, save ? u"12.10.2023"_s : u"11.10.2023"_s, u"2"_s);
            c.EventsLists->btnApply->click();
            EXPECT_EQ(DBMod->myOrgs->state(), rt::DatasetState::Edit);
            EXPECT_EQ(DBMod->myOrgs->value(u"nextcheck"_s),
                      QVariant(save ? u"2023-10-12"_s : u"2023-10-11"_s));
            (save ? c.btnOk : c.btnCancel)->click();
        });
        EXPECT_EQ(stored(u"SELECT nextcheck FROM organisations WHERE id = 1"_s),
                  save ? QVariant(u"2023-10-12"_s) : QVariant());
    }
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM events WHERE org_id = 1 AND result = 2"_s), 2)
        << "both checks stay";
    // The list shows the date the rule stored.
    EXPECT_EQ(orgs().value(u"nextcheck"_s), QVariant(u"2023-10-12"_s));
}

} // namespace

TALVEN_ON_BOTH_ENGINES(CardTest);
