// What the user reads most stays readable: the name column keeps a readable
// width whatever the tree and the storage panel take, the splitter cannot
// squeeze the list below it.
#include "MainWindowFixture.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>

namespace {

int nameWidth()
{
    return MainFrm->MainGrid->horizontalHeader()->sectionSize(1);
}

// Drags the splitter's handle by dx pixels, as the user does.
void dragSplitter(QSplitter* splitter, int dx)
{
    QWidget* handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(handle, from + QPoint(dx * step / 10, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(dx, 0));
    QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, TheNameColumnTakesWhatTheOthersLeaveAndStaysReadable)
{
    start();
    const int specified[] = {65, 0, 55, 55, 55, 55, 90};
    auto othersKeepTheirWidths = [&] {
        for (int c : {0, 2, 3, 4, 5, 6})
            EXPECT_EQ(w().MainGrid->horizontalHeader()->sectionSize(c), specified[c]) << "column " << c;
    };
    // The design size: the name has the rest of the list.
    w().resize(776, 546);
    QCoreApplication::processEvents();
    othersKeepTheirWidths();
    EXPECT_GE(nameWidth(), TMainFrm::NameColumnMinWidth);
    int total = 0;
    for (int c = 0; c < 7; ++c)
        total += w().MainGrid->horizontalHeader()->sectionSize(c);
    EXPECT_EQ(total, w().MainGrid->viewport()->width()) << "the columns fill the list";

    // The tree at its widest and the storage panel open: too narrow for all,
    // so the list scrolls sideways and the name keeps its minimum.
    for (const int tree : {400, 180, 50}) {
        SCOPED_TRACE(tree);
        w().N38->trigger();
        ASSERT_TRUE(w().gbSelect->isVisible());
        w().resize(745, 400);
        w().Splitter1->setSizes({tree, 745});
        QCoreApplication::processEvents();
        othersKeepTheirWidths();
        EXPECT_GE(nameWidth(), TMainFrm::NameColumnMinWidth);
        EXPECT_GT(w().MainGrid->horizontalScrollBar()->maximum(), 0) << "the list scrolls sideways";
        w().N38->trigger();
    }
}

TEST_F(MainWindowTest, TheSplitterCannotSqueezeTheListBelowWhatItsColumnsNeed)
{
    start();
    w().resize(900, 546);
    w().Splitter1->setSizes({180, 900});
    QCoreApplication::processEvents();
    const int needed = w().MainGrid->fittedMinimumWidth();
    ASSERT_GT(needed, 900 - 400) << "a tree at its widest would squeeze the list";
    ASSERT_LT(needed, 900 - 180 - 50);
    dragSplitter(w().Splitter1, 300);
    EXPECT_GE(w().Panel3->width(), needed);
    EXPECT_GE(nameWidth(), TMainFrm::NameColumnMinWidth);
    EXPECT_EQ(w().MainGrid->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(w().tvNavTree->width(), 180) << "the tree still widened as far as the list allows";

    // Dragging back is always allowed; the window itself keeps its size.
    dragSplitter(w().Splitter1, -200);
    EXPECT_LT(w().tvNavTree->width(), 900 - needed - 100);
    EXPECT_EQ(w().width(), 900);
}

} // namespace
