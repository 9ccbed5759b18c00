#include "MainWindowFixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

TEST_P(MainWindowTest, DeleteAnsweredNoKeepsTheRowAndYesRemovesIt)
{
    start();
    orgs().locate(u"shortname"_s, u"Почтамт"_s);

    script.answerMessage(rt::MsgButton::No);
    test::trigger(w().N29);
    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages().first();
    EXPECT_EQ(m.caption, u"Удаление"_s);
    EXPECT_EQ(m.text, u"Действительно хотите удалить запись?"_s);
    EXPECT_EQ(m.icon, rt::MsgIcon::Warning);
    EXPECT_EQ(m.buttons, rt::MsgButton::Yes | rt::MsgButton::No);
    EXPECT_EQ(count(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);

    script.answerMessage(rt::MsgButton::Yes);
    test::trigger(w().N29);
    EXPECT_EQ(count(), SampleCount - 1);
    EXPECT_EQ(status(), u"Организаций: 9"_s);
    EXPECT_FALSE(names().contains(u"Почтамт"_s));
    // Stored at once: a fresh start does not see it either.
    restart();
    EXPECT_EQ(count(), SampleCount - 1);
}

TEST_P(MainWindowTest, DelKeyInTheListAsksBeforeDeleting)
{
    start();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    w().MainGrid->setFocus();
    script.answerMessage(rt::MsgButton::No);
    test::keyClick(w().MainGrid, Qt::Key_Delete);
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_EQ(count(), SampleCount);
}

TEST_P(MainWindowTest, GridsOwnDeleteKeyAlsoUpdatesTheCount)
{
    start();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    w().MainGrid->setFocus();
    script.answerMessage(rt::MsgButton::Ok); // the grid's "Delete record?"
    QTest::keyClick(w().MainGrid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Delete record?"_s);
    EXPECT_EQ(count(), SampleCount - 1);
    EXPECT_EQ(status(), u"Организаций: "_s + QString::number(SampleCount - 1));
}

TEST_P(MainWindowTest, DetailsAndTreeItemsShowAndHideTheirPanels)
{
    start();
    // Tree visibility keeps the list as it is, branch filter included.
    expand(1);
    select(node(3));
    ASSERT_EQ(filter(), u"subbranch = 3"_s);
    w().N19->trigger();
    EXPECT_FALSE(w().tvNavTree->isVisible());
    EXPECT_EQ(filter(), u"subbranch = 3"_s);
    EXPECT_EQ(count(), 3);
    w().N19->trigger();
    EXPECT_TRUE(w().tvNavTree->isVisible());
    EXPECT_EQ(filter(), u"subbranch = 3"_s);

    w().N31->trigger();
    EXPECT_FALSE(w().gbDetails->isVisible());
    w().N31->trigger();
    EXPECT_TRUE(w().gbDetails->isVisible());
}

TEST_P(MainWindowTest, NewOrganisationCancelledInTheCardLeavesNothingPending)
{
    start();
    const int before = count();
    for (QTreeWidgetItem* n : {static_cast<QTreeWidgetItem*>(nullptr), root(), node(1)}) {
        select(n);
        answerCardCancel();
        test::trigger(w().N6);
        EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
        EXPECT_EQ(count(), before);
    }
    expand(1);
    select(node(4));
    answerCardCancel();
    test::click(w().SpeedButton1);
    EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
    EXPECT_EQ(count(), 2); // the sub-branch's list, unchanged
    EXPECT_TRUE(script.messages().isEmpty());
}

// The new row's code prefix comes from the codes themselves, so codes of 100
// or more give the right text (a fixed five-character cut of the label would not).
TEST_P(MainWindowTest, NewOrganisationCodeForLongBranchCodes)
{
    start();
    QString code;
    QObject::connect(&orgs(), &rt::Dataset::rowChanged, &w(),
                     [&] { code = rt::asText(orgs().value(u"code"_s)); });
    const struct {
        quint16 branch, subbranch;
        QString code;
    } cases[] = {{1, 3, u"01.01-4"_s}, {5, 6, u"10.100-2"_s}, {7, 8, u"100.09-2"_s}};
    for (const auto& c : cases) {
        expand(c.branch);
        select(node(c.subbranch));
        code.clear();
        answerCardCancel();
        test::trigger(w().N6);
        EXPECT_EQ(code, c.code);
    }
}

class FullSubBranchTest : public MainWindowTest {
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'А', 1, 0), (2, 'Б', 1, 1)"_s);
        db.exec(u"INSERT INTO organisations (branch, subbranch, num, shortname) VALUES (1, 2, 65535, 'X')"_s);
    }
};

TEST_P(FullSubBranchTest, NumberPastTheLimitIsAWarningAndAddsNoRow)
{
    start();
    expand(1);
    select(node(2));
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N6);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().first().caption, u"Внимание"_s);
    EXPECT_EQ(script.messages().first().icon, rt::MsgIcon::Warning);
    EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
    EXPECT_EQ(count(), 1);
}

TALVEN_ON_BOTH_ENGINES(FullSubBranchTest);
