// Another program changes the register while the main window is open: the
// idle check runs the list again keeping the current row and the order, or,
// for a list that takes long to run, says so in the status bar until F5.
#include "MainWindowFixture.h"

namespace {

class ForeignChangesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        reg->open(other);
    }
    void TearDown() override
    {
        TMainFrm::QuickRunMs = 300;
        MainWindowTest::TearDown();
    }
    void insertElsewhere(const QString& name)
    {
        rt::Statement st(other, u"INSERT INTO organisations (shortname) VALUES (?1)"_s);
        st.bind(1, name);
        st.exec();
    }
    QString note() const { return MainFrm->statusText(1); }

    rt::Connection other;
};

TEST_P(ForeignChangesTest, ARowAnotherProgramAddsShowsAtTheNextIdleCheck)
{
    orgs().setOrder(u"shortname DESC"_s);
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(3)));
    w().CheckForeignChanges();
    EXPECT_EQ(count(), SampleCount) << "nothing changed: nothing runs";

    insertElsewhere(u"Архив новый"_s);
    w().CheckForeignChanges();
    EXPECT_EQ(count(), SampleCount + 1);
    EXPECT_EQ(status(), u"Организаций: %1"_s.arg(SampleCount + 1));
    EXPECT_EQ(orgs().value(u"id"_s), QVariant(qlonglong(3))) << "the current row stays";
    EXPECT_EQ(orgs().orderText(), u"shortname DESC"_s);
    EXPECT_TRUE(note().isEmpty());
}

TEST_P(ForeignChangesTest, ALongListWaitsForF5BehindTheNote)
{
    TMainFrm::QuickRunMs = -1; // every run counts as long
    insertElsewhere(u"Архив новый"_s);
    w().CheckForeignChanges();
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(note(), u"Данные изменены другим пользователем — F5"_s);

    ASSERT_EQ(w().miRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    w().miRefresh->trigger();
    EXPECT_EQ(count(), SampleCount + 1);
    EXPECT_TRUE(note().isEmpty());
}

TEST_P(ForeignChangesTest, APendingRowIsNeverRunOverAndTheCardReadsItsRowAfresh)
{
    ASSERT_TRUE(orgs().locate(u"id"_s, qlonglong(1)));
    orgs().setValue(u"director"_s, u"Мой"_s);
    insertElsewhere(u"Архив новый"_s);
    w().CheckForeignChanges();
    EXPECT_EQ(count(), SampleCount) << "the pending row is the user's";
    orgs().cancel();

    other.exec(u"UPDATE organisations SET director = 'Их' WHERE id = 1"_s);
    script.answerModal([](QDialog* card) {
        EXPECT_EQ(DBMod->myOrgs->value(u"director"_s), QVariant(u"Их"_s));
        return card->result();
    });
    test::trigger(w().N20);

    other.exec(u"DELETE FROM organisations WHERE id = 1"_s);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N20);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Эту организацию удалил другой пользователь."_s);
    EXPECT_EQ(script.modalCount(), 1) << "no card for a row that is gone";
    EXPECT_FALSE(orgs().locate(u"id"_s, qlonglong(1)));
}

} // namespace

TALVEN_ON_BOTH_ENGINES(ForeignChangesTest);
