#include "MainWindowFixture.h"

#include <QMenu>
#include <QPushButton>

namespace {

struct LabelCase {
    quint16 id;
    const char* label;
};

} // namespace

TEST_P(MainWindowTest, LabelsOfFilledAndLoadedNodes)
{
    start();
    for (quint16 id : {1, 2, 5, 7})
        expand(id);
    // Codes 1, 9, 10 and 100 on both levels; the sub-branch label starts with
    // its full code text, also where a code has three digits.
    const LabelCase cases[] = {
        {1, "01. Промышленность"},   {2, "09. Культура"},     {5, "10. Связь"},    {7, "100. Прочие"},
        {3, "01.01.Машиностроение"}, {4, "01.10.Энергетика"}, {6, "10.100.Почта"}, {8, "100.09.Разное"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(node(c.id), nullptr);
        EXPECT_EQ(node(c.id)->text(0), QString::fromUtf8(c.label));
    }
}

TEST_P(MainWindowTest, PlaceholdersLoadOnFirstExpansionOnly)
{
    start();
    QTreeWidgetItem* industry = node(1);
    QTreeWidgetItem* culture = node(2);
    for (QTreeWidgetItem* n : {industry, culture}) {
        ASSERT_EQ(n->childCount(), 1);
        EXPECT_EQ(n->child(0)->text(0), QString());
        EXPECT_EQ(NodeNumber(n->child(0)), 0);
        EXPECT_TRUE(IsBranchUnloaded(n));
    }
    industry->setExpanded(true);
    EXPECT_EQ(childLabels(industry), (QStringList{u"01.01.Машиностроение"_s, u"01.10.Энергетика"_s}));
    EXPECT_EQ(NodeNumber(industry->child(0)), 3);
    // Collapsing keeps the loaded children; expanding again reads nothing new.
    industry->setExpanded(false);
    DBMod->AddBranch(u"Лёгкая"_s, 1);
    industry->setExpanded(true);
    EXPECT_EQ(industry->childCount(), 2);

    // A branch without sub-branches loses its expand mark once expanded.
    culture->setExpanded(true);
    EXPECT_EQ(culture->childCount(), 0);
    EXPECT_FALSE(IsBranchUnloaded(culture));
}

TEST_P(MainWindowTest, ExpandAllLoadsEveryBranchAndCollapseAllFolds)
{
    start();
    w().N33->trigger();
    EXPECT_TRUE(root()->isExpanded());
    for (quint16 id : {1, 2, 5, 7}) {
        EXPECT_FALSE(IsBranchUnloaded(node(id)));
        EXPECT_TRUE(node(id)->isExpanded() || node(id)->childCount() == 0);
    }
    EXPECT_EQ(node(8)->text(0), u"100.09.Разное"_s);
    w().N34->trigger();
    EXPECT_FALSE(root()->isExpanded());
    EXPECT_FALSE(node(1)->isExpanded());
}

TEST_P(MainWindowTest, NewSubBranchUnderANeverExpandedBranchShowsThemAll)
{
    start();
    select(node(1));
    script.answerInput(u"Химия"_s);
    test::trigger(w().N11);
    ASSERT_EQ(script.inputPrompts().size(), 1);
    QTreeWidgetItem* industry = node(1);
    EXPECT_TRUE(industry->isExpanded());
    EXPECT_EQ(childLabels(industry),
              (QStringList{u"01.01.Машиностроение"_s, u"01.10.Энергетика"_s, u"01.11.Химия"_s}));
    // Under a loaded branch with a three-digit code the label takes the full code text.
    select(node(7));
    expand(7);
    node(7)->setExpanded(false);
    script.answerInput(u"Иное"_s);
    test::trigger(w().N11);
    EXPECT_TRUE(node(7)->isExpanded());
    EXPECT_EQ(childLabels(node(7)), (QStringList{u"100.09.Разное"_s, u"100.10.Иное"_s}));
}

TEST_P(MainWindowTest, CancelledOrUnchangedInputsCreateAndRenameNothing)
{
    start();
    select(node(1));
    script.answerInputCancel();
    test::trigger(w().N10);
    script.answerInput(u"Новая отрасль"_s);
    test::trigger(w().N10);
    script.answerInputCancel();
    test::trigger(w().N11);
    script.answerInputCancel();
    test::trigger(w().N26);
    script.answerInput(u"Промышленность"_s);
    test::trigger(w().N26);
    EXPECT_EQ(root()->childCount(), 4);
    EXPECT_EQ(node(1)->text(0), u"01. Промышленность"_s);
    EXPECT_EQ(DBMod->NextBranchCode(0), 101);
    EXPECT_EQ(DBMod->NextBranchCode(1), 11);
    EXPECT_EQ(DBMod->GetBranchTitle(1), u"Промышленность"_s);
}

TEST_P(MainWindowTest, RenameRelabelsWithTheBlankOnEitherLevel)
{
    start();
    expand(7);
    select(node(7));
    script.answerInput(u"Другие"_s);
    test::trigger(w().N26);
    EXPECT_EQ(node(7)->text(0), u"100. Другие"_s);
    select(node(8));
    script.answerInput(u"Всякое"_s);
    test::trigger(w().N26);
    EXPECT_EQ(node(8)->text(0), u"100.09. Всякое"_s);
    ASSERT_EQ(script.inputPrompts().size(), 2);
    EXPECT_EQ(DBMod->GetBranchTitle(8), u"Всякое"_s);
}

TEST_P(MainWindowTest, DeleteAsksWithTheLabelAndRemovesTheNodeOnYes)
{
    start();
    const QString filterBefore = filter();
    select(node(5));
    script.answerMessage(rt::MsgButton::No);
    test::trigger(w().N12);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Удаление"_s);
    EXPECT_EQ(script.messages()[0].text, u"Действительно хотите удалить отрасль: «10. Связь»?"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
    EXPECT_NE(node(5), nullptr);

    script.answerMessage(rt::MsgButton::Yes);
    test::trigger(w().N12);
    EXPECT_EQ(node(5), nullptr);
    EXPECT_EQ(root()->childCount(), 3);
    // Its never-loaded sub-branch is gone from the table too; the list is not refiltered.
    EXPECT_EQ(DBMod->GetBranchTitle(6), u"Отрасль не найдена"_s);
    EXPECT_EQ(filter(), filterBefore);
    EXPECT_EQ(count(), SampleCount);
}

TEST_P(MainWindowTest, TreePopupEnablesByTheSelectedLevel)
{
    start();
    expand(1);
    struct Case {
        QTreeWidgetItem* node;
        bool n11, n12;
    };
    const Case cases[] = {
        {nullptr, false, false}, {root(), false, false}, {node(1), true, true}, {node(3), false, true}};
    for (const Case& c : cases) {
        w().tvNavTree->setCurrentItem(c.node);
        w().pmTreePopup();
        EXPECT_TRUE(w().N10->isEnabled());
        EXPECT_EQ(w().N11->isEnabled(), c.n11);
        EXPECT_EQ(w().N12->isEnabled(), c.n12);
        EXPECT_EQ(w().N26->isEnabled(), c.n12);
        EXPECT_TRUE(w().N33->isEnabled());
        EXPECT_TRUE(w().N34->isEnabled());
    }
    // A right click selects the node under the mouse (which filters the list)
    // before the menu opens.
    w().tvNavTree->setCurrentItem(root());
    const QPoint at = w().tvNavTree->visualItemRect(node(3)).center();
    Q_EMIT w().tvNavTree->customContextMenuRequested(at);
    EXPECT_EQ(w().tvNavTree->currentItem(), node(3));
    EXPECT_EQ(filter(), u"subbranch = 3"_s);
    EXPECT_TRUE(w().pmTree->isVisible());
    EXPECT_FALSE(w().N11->isEnabled());
    EXPECT_TRUE(w().N12->isEnabled());
    w().pmTree->hide();
}

class EmptyBranchesTest : public MainWindowTest {
    void seed(rt::Connection&) override {}
};

TEST_P(EmptyBranchesTest, FirstBranchReadsWithoutTheBlankUntilTheNextStart)
{
    start();
    EXPECT_EQ(root()->childCount(), 0);
    w().tvNavTree->setCurrentItem(nullptr);
    w().pmTreePopup();
    EXPECT_TRUE(w().N10->isEnabled());
    script.answerInput(u"Title"_s);
    test::trigger(w().N10);
    ASSERT_EQ(script.inputPrompts().size(), 1);
    ASSERT_EQ(root()->childCount(), 1);
    EXPECT_EQ(root()->child(0)->text(0), u"01.Title"_s);
    // Made loaded: no placeholder under it.
    EXPECT_EQ(root()->child(0)->childCount(), 0);
    restart();
    EXPECT_EQ(root()->child(0)->text(0), u"01. Title"_s);
}

class FullBranchCodesTest : public MainWindowTest {
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Последняя', 255, 0)"_s);
    }
};

TEST_P(FullBranchCodesTest, A256thBranchIsAWarningAndChangesNothing)
{
    start();
    script.answerInput(u"Лишняя"_s);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N10);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Внимание"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
    // Only the highest code is 255: the refusal says so, not that all are taken.
    EXPECT_EQ(script.messages()[0].text,
              u"Новую отрасль добавить нельзя: код новой отрасли на единицу больше "
              u"наибольшего из имеющихся, а наибольший код уже 255."_s);
    EXPECT_EQ(root()->childCount(), 1);
}

TEST_P(MainWindowTest, ChoiceDialogRefillsItsTreeEachTimeItShows)
{
    start();
    EXPECT_EQ(BranchFrm->windowTitle(), u"Выбор отрасли"_s);
    EXPECT_EQ(BranchFrm->btnOk->text(), u"ОК"_s);
    EXPECT_EQ(BranchFrm->btnCancel->text(), u"Отмена"_s);
    BranchFrm->show();
    QTreeWidget* tree = BranchFrm->tvBranch;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 4);
    tree->topLevelItem(0)->child(0)->setExpanded(true);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 2);
    BranchFrm->reject();
    EXPECT_FALSE(BranchFrm->isVisible());

    DBMod->AddBranch(u"Новая"_s, 0);
    BranchFrm->show();
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 5);
    EXPECT_TRUE(IsBranchUnloaded(tree->topLevelItem(0)->child(0)));
    BranchFrm->reject();
}

// The list follows a sub-branch chosen in the tree while a detail list that
// cannot be read again is open: the main window's command shows the engine's
// error through the general error display, and the list shows the sub-branch.
TEST_P(MainWindowTest, ADetailThatCannotBeReadWhenTheTreeMovesTheListIsShownByTheWindow)
{
    start();
    DBMod->myOrgs->first();
    DBMod->myDocs->open();
    DBMod->myServer.exec(u"ALTER TABLE documents RENAME TO gone"_s);
    node(1)->setExpanded(true);
    ASSERT_NE(node(3), nullptr);
    script.answerMessage(rt::MsgButton::Ok);
    w().tvNavTree->setCurrentItem(node(3));

    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages()[0];
    EXPECT_EQ(m.caption, u"Тальвен"_s);
    EXPECT_EQ(m.icon, rt::MsgIcon::Error);
    EXPECT_TRUE(m.text.contains(u"documents"_s)) << m.text.toStdString();
    EXPECT_EQ(filter(), u"subbranch = 3"_s);
    EXPECT_EQ(count(), 3);
}

TALVEN_ON_BOTH_ENGINES(EmptyBranchesTest);
TALVEN_ON_BOTH_ENGINES(FullBranchCodesTest);
