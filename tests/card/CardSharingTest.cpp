// The card's "Сохранить" when another program works on the same register:
// a field it changed meanwhile is asked about, never overwritten silently;
// its lock held past the wait leaves the card open until the save is done.
#include "CardFixture.h"

namespace {

class CardSharingTest : public CardTest {
protected:
    void SetUp() override
    {
        TDBModData::BusyRetryMs = 300;
        CardTest::SetUp();
        reg->open(other);
    }
    void TearDown() override
    {
        TDBModData::BusyRetryMs = 5000;
        CardTest::TearDown();
    }
    rt::Connection other;
};

struct SaveCase {
    const char* what;
    const char* answer;
    const char* stored;
    bool cardOpen;
};

class CardSaveRace : public CardSharingTest {
protected:
    const SaveCase& tableCase() const { return row<SaveCase>(); }
};

TEST_P(CardSaveRace, AFieldChangedMeanwhileIsAskedAbout)
{
    const SaveCase& c = tableCase();
    bool open = false;
    openOrg(1, [&](TOrgFrm& card) {
        card.edDirector->setValue(u"Сидоров"_s);
        other.exec(u"UPDATE organisations SET director = 'Петров', vicedirector = 'Козлов' WHERE id = 1"_s);
        script.answerChoice(QString::fromUtf8(c.answer));
        card.btnOk->click();
        open = card.isVisible();
        if (open) {
            EXPECT_EQ(card.edDirector->text(), u"Сидоров"_s) << "the user goes on editing";
        }
    });
    EXPECT_EQ(open, c.cardOpen);
    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages()[0];
    EXPECT_EQ(m.caption, u"Внимание"_s);
    EXPECT_EQ(m.choices, (QStringList{u"Записать мои"_s, u"Взять чужие"_s, u"Отмена"_s}));
    EXPECT_TRUE(m.text.startsWith(u"Организация «01.01-1 Завод»"_s)) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains(u"Руководитель: у другого пользователя «Петров», у вас «Сидоров»"_s))
        << m.text.toStdString();
    EXPECT_FALSE(m.text.contains(u"Козлов"_s)) << "a field the user left alone is no conflict";
    EXPECT_EQ(stored(u"SELECT director FROM organisations WHERE id = 1"_s),
              QVariant(QString::fromUtf8(c.stored)));
    EXPECT_EQ(stored(u"SELECT vicedirector FROM organisations WHERE id = 1"_s), QVariant(u"Козлов"_s));
}

const std::vector<SaveCase> cardSaveRaceCases{SaveCase{"KeepMine", "Записать мои", "Сидоров", false},
                                              SaveCase{"TakeTheirs", "Взять чужие", "Петров", false},
                                              SaveCase{"Cancel", "Отмена", "Петров", true}};
TALVEN_TABLE_ON_BOTH_ENGINES(CardSaveRace, cardSaveRaceCases, [](const SaveCase& c) { return c.what; });

// The question shows a code list's values by their texts and a date as the
// card shows it, not as they are stored.
class CardQuestion : public CardSharingTest {};

TEST_P(CardQuestion, ShowsValuesAsTheCardDoes)
{
    openOrg(1, [&](TOrgFrm& card) {
        card.cbOwnership->setCode(1);
        card.dtOrigin->setDate(QDate(1990, 3, 15));
        other.exec(u"UPDATE organisations SET ownership = 4, date_of_origin = '1951-06-17' WHERE id = 1"_s);
        script.answerChoice(u"Отмена"_s);
        card.btnOk->click();
        card.btnCancel->click();
    });
    ASSERT_EQ(script.messages().size(), 1);
    const QString text = script.messages()[0].text;
    EXPECT_TRUE(text.contains(u": у другого пользователя «Негосударственная», у вас «Гос. федеральная»"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u": у другого пользователя «17.06.1951», у вас «15.03.1990»"_s))
        << text.toStdString();
}

// A file only: the other program holds the file's own lock (BEGIN EXCLUSIVE);
// the server's write lock is shown by the write-lock tests of tests/db.
TEST_F(CardSharingTest, ANewOrganisationWaitsInItsOpenCardWhileAnotherProgramHoldsTheLock)
{
    openNew([&](TOrgFrm& card) {
        fillRequired(card, u"Новый архив"_s);
        other.exec(u"BEGIN EXCLUSIVE"_s);
        script.answerChoice(u"Отмена"_s);
        card.btnOk->click();
        EXPECT_TRUE(card.isVisible()) << "the card stays open with its values";
        EXPECT_EQ(card.edShortname->text(), u"Новый архив"_s);
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);

        script.answerChoice(u"Повторить"_s);
        script.answerChoice(u"Отмена"_s);
        card.btnOk->click();
        EXPECT_TRUE(card.isVisible());

        other.exec(u"COMMIT"_s);
        card.btnOk->click();
        EXPECT_FALSE(card.isVisible()) << "saved at last";
    });
    ASSERT_EQ(script.messages().size(), 3);
    for (const rt::ShownMessage& m : script.messages())
        EXPECT_EQ(m.choices, (QStringList{u"Повторить"_s, u"Отмена"_s}));
    EXPECT_EQ(storedInt(u"SELECT COUNT(*) FROM organisations WHERE shortname = 'Новый архив'"_s), 1);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(CardQuestion);
