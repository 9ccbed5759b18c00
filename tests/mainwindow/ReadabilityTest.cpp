// What the user reads most stays readable: the name column keeps a readable
// width whatever the tree and the storage panel take, the splitter cannot
// squeeze the list below it.
#include "MainWindowFixture.h"
#include "runtime/ui/Fonts.h"
#include "runtime/widgets/controls/FullTextToolTips.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolTip>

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

TEST_P(MainWindowTest, TheNameColumnTakesWhatTheOthersLeaveAndStaysReadable)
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

TEST_P(MainWindowTest, TheSplitterCannotSqueezeTheListBelowWhatItsColumnsNeed)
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

class LongTextsTest : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        seedSample(db);
        db.exec(u"UPDATE organisations SET shortname = 'Муниципальное бюджетное учреждение культуры "
                u"«Централизованная библиотечная система»', code = '06.03-123' WHERE id = 1"_s);
        db.exec(u"UPDATE branches SET title = 'Промышленность, строительство и транспорт общего пользования' "
                u"WHERE id = 1"_s);
    }
};

// File only: the unsorted list shows a server's rows in its storage order,
// where a changed row (the first, here) has moved to the end.
TEST_F(LongTextsTest, CutTextsShowInFullAsATooltipAndTextsThatFitShowNone)
{
    start();
    w().resize(776, 546);
    QCoreApplication::processEvents();
    rt::DBGrid* grid = w().MainGrid;
    orgs().first();
    const int row = orgs().currentRow();
    ASSERT_EQ(rt::asText(orgs().value(row, orgs().columnIndex(u"id"_s))), u"1"_s);
    auto cell = [&](int r, int c) { return grid->visualRect(grid->model()->index(r, c)).center(); };
    EXPECT_EQ(rt::fullTextToolTip(grid, cell(row, 1)),
              u"Муниципальное бюджетное учреждение культуры «Централизованная библиотечная система»"_s);
    EXPECT_EQ(rt::fullTextToolTip(grid, cell(row, 0)), u"06.03-123"_s) << "a code cut at its width";
    const int shortRow = orgs().locate(u"id"_s, 3) ? orgs().currentRow() : -1;
    ASSERT_GE(shortRow, 0);
    EXPECT_EQ(rt::fullTextToolTip(grid, cell(shortRow, 1)), QString()) << "«ТЭЦ-2» fits";
    EXPECT_EQ(rt::fullTextToolTip(grid, cell(shortRow, 0)), QString()) << "«01.10-2» fits";

    // A branch title wider than the tree.
    QTreeView* tree = w().tvNavTree;
    root()->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* industry = node(1);
    ASSERT_NE(industry, nullptr);
    const QPoint at = w().tvNavTree->visualItemRect(industry).center();
    EXPECT_TRUE(rt::fullTextToolTip(tree, at).endsWith(u"транспорт общего пользования"_s));
    EXPECT_EQ(rt::fullTextToolTip(tree, w().tvNavTree->visualItemRect(root()).center()), QString());

    // The ownership drop-down: its own text, and its list's lines.
    w().cbOwnership->setCurrentIndex(2);
    EXPECT_EQ(rt::fullTextToolTip(w().cbOwnership), u"Гос. субъекта федерации"_s);
    w().cbOwnership->setCurrentIndex(0);
    EXPECT_EQ(rt::fullTextToolTip(w().cbOwnership), QString());
}

TEST_P(LongTextsTest, TheBranchChoiceDialogShowsACutTitleWholeInTheDesignFont)
{
    start();
    BranchFrm->show();
    QTreeWidget* tree = BranchFrm->tvBranch;
    EXPECT_EQ(BranchFrm->font().family(), rt::designFont().family());
    EXPECT_EQ(tree->accessibleName(), u"Отраслевой рубрикатор"_s);
    tree->topLevelItem(0)->setExpanded(true);
    QCoreApplication::processEvents();
    QTreeWidgetItem* industry = tree->topLevelItem(0)->child(0);
    const QPoint at = tree->visualItemRect(industry).center();
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), u"01. Промышленность, строительство и транспорт общего пользования"_s);
    QToolTip::hideText();
    BranchFrm->reject();
}

// Assistive technology reads every control by the label a sighted user reads
// beside it (the label is its buddy), a picture button by its hint.
TEST_P(MainWindowTest, EveryControlCarriesTheNameAUserReadsBesideIt)
{
    start();
    EXPECT_EQ(w().SpeedButton1->accessibleName(), u"Ввести новую организацию"_s);
    const std::pair<QWidget*, QString> labelled[] = {
        {w().edSearch, u"Поиск"_s},
        {w().cbOwnership, u"Форма собств-ти"_s},
        {w().cbVisors, u"Куратор"_s},
        {w().cbStorage, u"Хранилище"_s},
        {w().cbHeating, u"Отопление"_s},
        {w().cbFire, u"Пожарная сигнализация"_s},
        {w().cbIntruders, u"Охранная сигнализация"_s},
        {w().cbRegime, u"Темп.-влажн. режим"_s},
        {w().cbReading, u"Читальный зал"_s},
        {w().cbStellage, u"Стеллажи"_s},
    };
    for (const auto& [control, text] : labelled) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->accessibleName(), text);
        QLabel* beside = nullptr;
        for (QLabel* l : control->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->buddy() == control)
                beside = l;
        ASSERT_NE(beside, nullptr) << "no label has it as its buddy";
        EXPECT_EQ(beside->text(), text);
    }
    EXPECT_EQ(w().tvNavTree->accessibleName(), u"Отраслевой рубрикатор"_s);
    EXPECT_EQ(w().MainGrid->accessibleName(), u"Список организаций"_s);
    // The supervisor of the details panel beside the supervisor filter.
    EXPECT_EQ(w().lcbKurator->accessibleName(), u"Подробнее: Куратор"_s);

    // Nothing a user acts on outside the details panel (whose fields are named
    // by their form) is left without a name.
    for (QWidget* control : w().findChildren<QWidget*>()) {
        if (w().gbDetails->isAncestorOf(control) || control->window() != &w() ||
            !control->isVisibleTo(&w()) || qobject_cast<QHeaderView*>(control) ||
            w().MainGrid->isAncestorOf(control) || w().tvNavTree->isAncestorOf(control))
            continue; // the details panel, hidden parts, and a list's own headers and corner
        const bool acted = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                           qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractItemView*>(control);
        if (!acted || qobject_cast<QComboBox*>(control->parentWidget()) ||
            qobject_cast<QComboBox*>(control->parentWidget() ? control->parentWidget()->parentWidget()
                                                             : nullptr))
            continue; // a drop-down's own edit and list are read as the drop-down
        const auto* button = qobject_cast<QAbstractButton*>(control);
        EXPECT_FALSE(control->accessibleName().isEmpty() && !(button && !button->text().isEmpty()))
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
}

} // namespace

TALVEN_ON_BOTH_ENGINES(LongTextsTest);
