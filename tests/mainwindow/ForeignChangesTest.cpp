// Another program changes the register while the main window is open: the
// idle check runs the list again keeping the current row and the order, or,
// for a list that takes long to run, says so in the status bar until F5.
#include "MainWindowFixture.h"

#include "runtime/ui/StatusNote.h"

#include <QTreeWidget>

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
    // It shows beside the start's note (this register keeps no change log),
    // to which only an empty panel gives way.
    QLabel* panel = w().stbStatus->findChild<QLabel*>(u"stbStatusPanel1"_s);
    ASSERT_FALSE(w().stbNote->note().isEmpty());
    EXPECT_TRUE(panel->isVisible());

    ASSERT_EQ(w().miRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    w().miRefresh->trigger();
    EXPECT_EQ(count(), SampleCount + 1);
    EXPECT_TRUE(note().isEmpty());
    EXPECT_FALSE(panel->isVisible());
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

// Branches another program adds or renames show at the next run of the list,
// with the nodes the user had open still open and the chosen one still chosen.
TEST_P(ForeignChangesTest, BranchesAnotherProgramChangesShowInTheTreeAsTheUserLeftIt)
{
    expand(1);
    select(node(3));
    ASSERT_EQ(count(), 3);
    QTreeWidgetItem* const unchanged = node(1);
    insertElsewhere(u"Архив новый"_s);
    w().CheckForeignChanges();
    EXPECT_EQ(node(1), unchanged) << "no branch changed: the tree is left as it is";

    other.exec(u"UPDATE branches SET title = 'Станкостроение' WHERE id = 3"_s);
    other.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (20, 'Химия', 2, 1), "
               u"(21, 'Транспорт', 20, 0)"_s);
    w().CheckForeignChanges();
    ASSERT_NE(node(3), nullptr);
    EXPECT_EQ(w().tvNavTree->currentItem(), node(3));
    EXPECT_TRUE(node(1)->isExpanded());
    EXPECT_EQ(childLabels(node(1)),
              (QStringList{u"01.01.Станкостроение"_s, u"01.10.Энергетика"_s, u"01.02.Химия"_s}));
    EXPECT_EQ(root()->childCount(), 5);
    ASSERT_NE(node(21), nullptr);
    EXPECT_EQ(node(21)->text(0), u"20. Транспорт"_s);
    EXPECT_EQ(count(), 3) << "the list still shows the chosen sub-branch";
}

// The branch condition follows the tree: a sub-branch added to the chosen
// branch brings its organisations in; the chosen sub-branch removed shows all.
TEST_P(ForeignChangesTest, TheListsBranchConditionFollowsTheTree)
{
    expand(1);
    select(node(1));
    ASSERT_EQ(count(), 5);
    other.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (20, 'Химия', 2, 1)"_s);
    other.exec(u"UPDATE organisations SET subbranch = 20 WHERE id = 7"_s);
    w().miRefresh->trigger();
    EXPECT_EQ(w().tvNavTree->currentItem(), node(1));
    EXPECT_EQ(count(), 5);
    EXPECT_TRUE(orgs().locate(u"id"_s, qlonglong(7)));

    select(node(4));
    ASSERT_EQ(count(), 2);
    other.exec(u"DELETE FROM branches WHERE id = 4"_s);
    w().miRefresh->trigger();
    EXPECT_EQ(w().tvNavTree->currentItem(), nullptr);
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(childLabels(node(1)), (QStringList{u"01.01.Машиностроение"_s, u"01.02.Химия"_s}));
}

} // namespace

TALVEN_ON_BOTH_ENGINES(ForeignChangesTest);
