#include "runtime/widgets/grid/HeaderLayout.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace rt {
// Readable failure output for cell lists.
void PrintTo(const HeaderCell& c, std::ostream* os)
{
    *os << "{level " << c.level << "+" << c.levelSpan << ", col " << c.first << "+" << c.span << ", \""
        << c.text.toStdString() << "\"" << (c.leaf ? ", leaf}" : "}");
}
} // namespace rt

namespace {

using rt::HeaderCell;

struct LayoutCase {
    const char* name;
    QStringList titles;
    int levels;
    QList<HeaderCell> cells;
};

class HeaderLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HeaderLayoutCases, SplitsLevelsAndMergesSharedLeadingParts)
{
    const LayoutCase& c = GetParam();
    const rt::HeaderLayout layout = rt::layoutHeader(c.titles);
    EXPECT_EQ(layout.levels, c.levels);
    EXPECT_EQ(layout.cells, c.cells);
}

// {level, levelSpan, first, span, text, leaf}
INSTANTIATE_TEST_SUITE_P(
    Titles, HeaderLayoutCases,
    ::testing::Values(
        LayoutCase{
            "single_level", {u"A"_s, u"B"_s}, 1, {{0, 1, 0, 1, u"A"_s, true}, {0, 1, 1, 1, u"B"_s, true}}},
        LayoutCase{"shared_first_part",
                   {u"A|B"_s, u"A|C"_s, u"D"_s},
                   2,
                   {{0, 1, 0, 2, u"A"_s, false},
                    {0, 2, 2, 1, u"D"_s, true},
                    {1, 1, 0, 1, u"B"_s, true},
                    {1, 1, 1, 1, u"C"_s, true}}},
        // A column whose whole title equals a neighbour's first part does not
        // merge with it: its text is its own leaf.
        LayoutCase{"leaf_never_merges_with_group",
                   {u"A"_s, u"A|B"_s},
                   2,
                   {{0, 2, 0, 1, u"A"_s, true}, {0, 1, 1, 1, u"A"_s, false}, {1, 1, 1, 1, u"B"_s, true}}},
        // Equal parts that are not neighbours stay apart.
        LayoutCase{"apart_groups_stay_apart",
                   {u"A|x"_s, u"B"_s, u"A|y"_s},
                   2,
                   {{0, 1, 0, 1, u"A"_s, false},
                    {0, 2, 1, 1, u"B"_s, true},
                    {0, 1, 2, 1, u"A"_s, false},
                    {1, 1, 0, 1, u"x"_s, true},
                    {1, 1, 2, 1, u"y"_s, true}}},
        // The same second part under different first parts does not merge.
        LayoutCase{"second_level_needs_same_first",
                   {u"A|S|1"_s, u"B|S|2"_s},
                   3,
                   {{0, 1, 0, 1, u"A"_s, false},
                    {0, 1, 1, 1, u"B"_s, false},
                    {1, 1, 0, 1, u"S"_s, false},
                    {1, 1, 1, 1, u"S"_s, false},
                    {2, 1, 0, 1, u"1"_s, true},
                    {2, 1, 1, 1, u"2"_s, true}}},
        LayoutCase{"empty", {}, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderLayout, DocumentsGridHasFourLevels)
{
    const QStringList titles = {
        u"Вид док- ции"_s,
        u"Кол-во единиц хранения|Всего"_s,
        u"Кол-во единиц хранения|Крайние даты|Начальн."_s,
        u"Кол-во единиц хранения|Крайние даты|Конечн."_s,
        u"Кол-во единиц хранения|Из них внесены в описи|Всего"_s,
        u"Кол-во единиц хранения|Из них внесены в описи|Крайние даты|Начальн."_s,
        u"Кол-во единиц хранения|Из них внесены в описи|Крайние даты|Конечн."_s,
        u"Хранятся сверх устан. срока"_s,
        u"Образуется дел в год"_s,
    };
    const rt::HeaderLayout layout = rt::layoutHeader(titles);
    ASSERT_EQ(layout.levels, 4);

    const QList<HeaderCell> expected = {
        {0, 4, 0, 1, u"Вид док- ции"_s, true},
        {0, 1, 1, 6, u"Кол-во единиц хранения"_s, false},
        {0, 4, 7, 1, u"Хранятся сверх устан. срока"_s, true},
        {0, 4, 8, 1, u"Образуется дел в год"_s, true},
        {1, 3, 1, 1, u"Всего"_s, true},
        {1, 1, 2, 2, u"Крайние даты"_s, false},
        {1, 1, 4, 3, u"Из них внесены в описи"_s, false},
        {2, 2, 2, 1, u"Начальн."_s, true},
        {2, 2, 3, 1, u"Конечн."_s, true},
        {2, 2, 4, 1, u"Всего"_s, true},
        {2, 1, 5, 2, u"Крайние даты"_s, false},
        {3, 1, 5, 1, u"Начальн."_s, true},
        {3, 1, 6, 1, u"Конечн."_s, true},
    };
    EXPECT_EQ(layout.cells, expected);

    // Every column is covered once at every level.
    for (int column = 0; column < titles.size(); ++column) {
        int levels = 0;
        for (const HeaderCell& cell : layout.cellsOf(column))
            levels += cell.levelSpan;
        EXPECT_EQ(levels, 4) << "column " << column;
        EXPECT_TRUE(layout.leafOf(column).leaf);
    }
}

} // namespace
