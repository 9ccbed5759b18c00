// The warning before a new organisation, or a new name, is stored under a
// name already in the register (current or former), written a little
// differently: "Нет" keeps the card open, "Да" stores it and is not asked
// again for that name.
#include "CardFixture.h"

namespace {

TEST_P(CardTest, ANewOrganisationNamedAsAnotherIsStoredOnlyWhenTheUserSaysSo)
{
    const int before = count();
    script.answerMessage(rt::MsgButton::No);
    script.answerMessage(rt::MsgButton::Yes);
    const int result = openNew([&](TOrgFrm& c) {
        fillRequired(c, u"«ЗАВОД»  имени  Ленина"_s);
        c.btnOk->click();
        EXPECT_TRUE(c.isVisible()) << "No keeps the card open";
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);
        EXPECT_EQ(c.PageControl1->currentIndex(), int(TOrgFrm::PageCommon));
        c.btnOk->click();
    });
    EXPECT_EQ(result, TOrgFrm::ResultOk);
    ASSERT_EQ(script.messages().size(), 2);
    const rt::ShownMessage& m = script.messages()[0];
    EXPECT_EQ(m.caption, u"Внимание"_s);
    EXPECT_EQ(m.text, u"В реестре уже есть организация с таким названием:\n\n"
                      u"01.01-1 — Завод (прежнее название: Завод имени Ленина)\n\n"
                      u"Всё равно сохранить?"_s);
    EXPECT_EQ(m.icon, rt::MsgIcon::Warning);
    EXPECT_TRUE(script.unanswered().isEmpty());
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = '«ЗАВОД»  имени  Ленина'"_s),
              1);
    EXPECT_EQ(count(), before + 1);
}

TEST_P(CardTest, LeavingTheFirstTabAsksOnceAndTheSaveDoesNotAskAgain)
{
    script.answerMessage(rt::MsgButton::Yes);
    openNew([&](TOrgFrm& c) {
        fillRequired(c, u"тэц"_s);
        pickTab(c, TOrgFrm::PageArchive);
        EXPECT_EQ(c.PageControl1->currentIndex(), int(TOrgFrm::PageArchive));
        c.btnOk->click();
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(u"01.02-7 — ТЭЦ\n"_s));
    EXPECT_EQ(storedInt(u"SELECT count(*) FROM organisations WHERE shortname = 'тэц'"_s), 1);
}

TEST_P(CardTest, OnlyAChangedNameIsChecked)
{
    // Another field changed: the stored name is not asked about.
    openOrg(3, [&](TOrgFrm& c) {
        c.edDirector->setValue(u"Иванов"_s);
        c.btnOk->click();
    });
    EXPECT_TRUE(script.messages().isEmpty());
    // Renamed to the name of another: asked; No keeps the row unstored.
    script.answerMessage(rt::MsgButton::No);
    openOrg(2, [&](TOrgFrm& c) {
        c.edShortname->setValue(u"\"Тэц\""_s);
        c.btnOk->click();
        EXPECT_TRUE(c.isVisible());
        c.btnCancel->click();
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(u"01.02-7 — ТЭЦ"_s));
    EXPECT_EQ(rt::asText(stored(u"SELECT shortname FROM organisations WHERE id = 2"_s)), u"Фабрика"_s);
    // Renamed to a name only it has held: nobody else is named so.
    openOrg(1, [&](TOrgFrm& c) {
        c.edShortname->setValue(u"Завод имени Ленина"_s);
        c.btnOk->click();
    });
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_EQ(rt::asText(stored(u"SELECT shortname FROM organisations WHERE id = 1"_s)),
              u"Завод имени Ленина"_s);
}

} // namespace
