#include "MainWindowFixture.h"

#include "ui/main/ControlViews.h"

#include <QAction>
#include <QImage>

namespace {

const QColor Green(221, 255, 221);
const QColor Yellow(255, 255, 223);
const QColor Red(255, 204, 204);

TEST(ControlViewConditions, ReadAsWrittenForTheYear2014)
{
    const std::pair<const char*, const char*> cases[] = {
        {"N9", "date_movement < (2013 - store_years)"},
        {"N24", "date_description < 2011"},
        {"N44", "year_transfer_ls < (2013 - store_years)"},
        {"N45", "year_description_ls < (2013 - store_years)"},
        {"N42", "(date_nomenclature < 2010 OR date_nomenclature IS NULL)"},
        {"N43", "date_instruction IS NULL"},
        {"N36", "nextcheck IS NOT NULL"},
        {"N41", "nextcheck IS NULL"},
    };
    for (const auto& [item, condition] : cases)
        EXPECT_EQ(views::viewCondition(QString::fromLatin1(item), 2014), QString::fromUtf8(condition))
            << item;
    EXPECT_EQ(views::viewCondition(u"N9"_s, 2025), u"date_movement < (2024 - store_years)"_s);
    EXPECT_EQ(views::viewPart(u"N36"_s), u"nextcheck"_s);
    EXPECT_EQ(views::viewPart(u"N41"_s), u"nextcheck"_s);
    EXPECT_EQ(views::viewPart(u"N42"_s), u"date_nomenclature"_s);
}

TEST(OverdueColours, TheLastRuleThatHoldsWins)
{
    const QVariant none;
    const QVariant blank = u""_s;
    struct Case {
        const char* what;
        views::OverdueYears years; // nomenclature, description, descriptionLs, movement, transferLs, term
        QColor expected;
    };
    const Case cases[] = {
        {"nothing recorded", {}, QColor()},
        {"nomenclature older than Y-4", {2009, none, none, none, none, none}, Green},
        {"nomenclature of Y-4", {2010, none, none, none, none, none}, QColor()},
        {"description older than Y-3", {none, 2010, none, none, none, none}, Yellow},
        {"description of Y-3", {none, 2011, none, none, none, none}, QColor()},
        {"personnel description", {none, none, 2010, none, none, none}, Yellow},
        {"transfer behind its term", {none, none, none, 2000, none, 10}, Red},
        {"transfer just in time", {none, none, none, 2003, none, 10}, QColor()},
        {"until liquidation", {none, none, none, 1900, none, 255}, QColor()},
        {"empty term counts as 0", {none, none, none, 2010, none, none}, Red},
        {"empty term, last year", {none, none, none, 2013, none, none}, QColor()},
        {"personnel transfer", {none, none, none, none, 2000, 5}, Red},
        {"transfer over description", {none, 2005, none, 1990, none, 5}, Red},
        {"description over nomenclature", {2000, 2005, none, none, none, none}, Yellow},
        {"empty texts are empty", {blank, blank, blank, blank, blank, blank}, QColor()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(views::overdueColour(c.years, 2014), c.expected) << c.what;
}

// Organisations behind in various ways, seen with the year 2014.
class ControlViewsTest : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES "
                u"(1, 'Промышленность', 1, 0), (3, 'Машиностроение', 1, 1), (4, 'Энергетика', 2, 1)"_s);
        db.exec(u"INSERT INTO organisations (id, subbranch, shortname, date_movement, store_years, "
                u"date_description, year_description_ls, year_transfer_ls, date_nomenclature, "
                u"date_instruction, nextcheck) VALUES "
                u"(1, 3, 'Перевозчик', 2000, 10, NULL, NULL, NULL, NULL, 2001, NULL), "
                u"(2, 3, 'Вовремя', 2003, 10, 2011, NULL, NULL, 2010, 2005, '2013-05-01'), "
                u"(3, 4, 'Ликвидация', 1950, 255, NULL, NULL, NULL, NULL, NULL, NULL), "
                u"(4, 4, 'БезСрока', 2010, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                u"(5, 3, 'Описание', 1990, 5, 2005, NULL, NULL, NULL, NULL, NULL), "
                u"(6, 4, 'Кадры', NULL, 10, NULL, 2000, 2005, 2009, NULL, NULL), "
                u"(7, 3, 'Номенклатура', NULL, NULL, NULL, NULL, NULL, 2009, NULL, NULL), "
                u"(8, 4, 'КадрыПередача', NULL, 5, NULL, NULL, 2000, NULL, NULL, NULL)"_s);
    }

    void startIn2014()
    {
        start();
        CurrentYear = 2014;
        orgs().setOrder(u"id"_s);
    }

    QStringList listed() const
    {
        QStringList l = names();
        l.sort();
        return l;
    }

    QAction* item(const char* name) const { return w().findChild<QAction*>(QString::fromLatin1(name)); }
    QStringList checked() const
    {
        QStringList marks;
        for (const QString& name : views::viewItems()) {
            if (w().findChild<QAction*>(name)->isChecked())
                marks << name;
        }
        return marks;
    }
};

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

TEST_P(ControlViewsTest, EachViewListsItsDebtors)
{
    startIn2014();
    const QStringList all{u"Перевозчик"_s, u"Вовремя"_s, u"Ликвидация"_s,   u"БезСрока"_s,
                          u"Описание"_s,   u"Кадры"_s,   u"Номенклатура"_s, u"КадрыПередача"_s};
    auto allBut = [&](const QStringList& out) {
        QStringList l = all;
        for (const QString& n : out)
            l.removeAll(n);
        return sorted(l);
    };
    const std::pair<const char*, QStringList> cases[] = {
        // Empty terms and terms until liquidation are no transfer debtors.
        {"N9", sorted({u"Перевозчик"_s, u"Описание"_s})},
        {"N24", {u"Описание"_s}},
        {"N44", {u"КадрыПередача"_s}},
        {"N45", {u"Кадры"_s}},
        // Without a nomenclature year an organisation is a debtor.
        {"N42", allBut({u"Вовремя"_s})},
        {"N43", allBut({u"Вовремя"_s, u"Перевозчик"_s})},
        {"N36", {u"Вовремя"_s}},
        {"N41", allBut({u"Вовремя"_s})},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        item(name)->trigger();
        EXPECT_TRUE(item(name)->isChecked());
        EXPECT_EQ(filter(), views::viewCondition(QString::fromLatin1(name), 2014));
        EXPECT_EQ(listed(), expected);
        EXPECT_EQ(status(), u"Организаций: "_s + QString::number(expected.size()));
        item(name)->trigger();
        EXPECT_FALSE(item(name)->isChecked());
        EXPECT_EQ(filter(), QString());
        EXPECT_EQ(count(), all.size());
    }
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_P(ControlViewsTest, ViewsCombineWithASubBranchAndEachOther)
{
    startIn2014();
    expand(1);
    select(node(3));
    item("N42")->trigger();
    EXPECT_EQ(filter(), u"subbranch = 3 AND (date_nomenclature < 2010 OR date_nomenclature IS NULL)"_s);
    EXPECT_EQ(listed(), sorted({u"Перевозчик"_s, u"Описание"_s, u"Номенклатура"_s}));
    item("N9")->trigger();
    EXPECT_EQ(filter(), u"subbranch = 3 AND (date_nomenclature < 2010 OR date_nomenclature IS NULL) AND "
                        u"date_movement < (2013 - store_years)"_s);
    EXPECT_EQ(listed(), sorted({u"Перевозчик"_s, u"Описание"_s}));
    // The tree's part keeps its place when the selection changes.
    select(node(4));
    EXPECT_EQ(filter(), u"subbranch = 4 AND (date_nomenclature < 2010 OR date_nomenclature IS NULL) AND "
                        u"date_movement < (2013 - store_years)"_s);
    EXPECT_EQ(count(), 0);
}

// The pair shares one part; the marks always show the condition in force.
TEST_P(ControlViewsTest, PlannedAndUnplannedChecksShareOnePart)
{
    startIn2014();
    item("N9")->trigger();
    struct Step {
        const char* item;
        const char* condition;
        QStringList marks;
    };
    const Step steps[] = {
        {"N36", "date_movement < (2013 - store_years) AND nextcheck IS NOT NULL", {u"N9"_s, u"N36"_s}},
        {"N24",
         "date_movement < (2013 - store_years) AND nextcheck IS NOT NULL AND date_description < 2011",
         {u"N9"_s, u"N24"_s, u"N36"_s}},
        {"N41",
         "date_movement < (2013 - store_years) AND nextcheck IS NULL AND date_description < 2011",
         {u"N9"_s, u"N24"_s, u"N41"_s}},
        {"N41", "date_movement < (2013 - store_years) AND date_description < 2011", {u"N9"_s, u"N24"_s}},
        {"N41",
         "date_movement < (2013 - store_years) AND date_description < 2011 AND nextcheck IS NULL",
         {u"N9"_s, u"N24"_s, u"N41"_s}},
        {"N36",
         "date_movement < (2013 - store_years) AND date_description < 2011 AND nextcheck IS NOT NULL",
         {u"N9"_s, u"N24"_s, u"N36"_s}},
        {"N36", "date_movement < (2013 - store_years) AND date_description < 2011", {u"N9"_s, u"N24"_s}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.condition);
        item(s.item)->trigger();
        EXPECT_EQ(filter(), QString::fromUtf8(s.condition));
        EXPECT_EQ(checked(), s.marks);
    }
}

TEST_P(ControlViewsTest, MarksSurviveResetButNotTheFullList)
{
    startIn2014();
    item("N9")->trigger();
    item("N36")->trigger();
    w().btnClose->click(); // "Сброс"
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(checked(), (QStringList{u"N9"_s, u"N36"_s}));
    // Chosen once, the item loses its mark and removes nothing; once more, its condition is back.
    item("N9")->trigger();
    EXPECT_EQ(checked(), QStringList{u"N36"_s});
    EXPECT_EQ(filter(), QString());
    item("N9")->trigger();
    EXPECT_EQ(filter(), u"date_movement < (2013 - store_years)"_s);
    item("N41")->trigger();
    EXPECT_EQ(checked(), (QStringList{u"N9"_s, u"N41"_s}));
    EXPECT_EQ(filter(), u"date_movement < (2013 - store_years) AND nextcheck IS NULL"_s);

    w().N39->trigger(); // "Показать полный список"
    EXPECT_TRUE(checked().isEmpty());
    EXPECT_EQ(filter(), QString());
    EXPECT_EQ(count(), 8);
}

TEST_P(ControlViewsTest, EveryCellOfARowHasItsColour)
{
    startIn2014();
    const std::pair<const char*, QColor> cases[] = {
        {"Перевозчик", Red}, {"Вовремя", QColor()}, {"Ликвидация", QColor()}, {"БезСрока", Red},
        {"Описание", Red},   {"Кадры", Yellow},     {"Номенклатура", Green},  {"КадрыПередача", Red},
    };
    QAbstractItemModel* model = w().MainGrid->model();
    ASSERT_EQ(model->rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        const auto& [name, colour] = cases[row];
        ASSERT_EQ(names().at(row), QString::fromUtf8(name));
        for (int column = 0; column < model->columnCount(); ++column) {
            const QVariant brush = model->index(row, column).data(Qt::BackgroundRole);
            EXPECT_EQ(brush.isValid() ? brush.value<QBrush>().color() : QColor(), colour)
                << name << " column " << column;
        }
    }
    // The colours do not depend on the views in force.
    item("N24")->trigger();
    ASSERT_EQ(names(), QStringList{u"Описание"_s});
    EXPECT_EQ(model->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color(), Red);
}

// A selected coloured row keeps its colour behind normal text and is framed
// in the highlight colour; an uncoloured selected row shows the highlight.
TEST_P(ControlViewsTest, ASelectedRowKeepsItsColourInsideAFrame)
{
    startIn2014();
    rt::DBGrid* grid = w().MainGrid;
    const int empty = grid->datasetModel()->columnOf(u"nextcheck"_s);
    auto pixelsOf = [&](const QString& name) {
        orgs().locate(u"shortname"_s, name);
        QCoreApplication::processEvents();
        const QRect cell = grid->visualRect(grid->model()->index(orgs().currentRow(), empty));
        const QImage picture = grid->viewport()->grab().toImage();
        return std::pair{picture.pixelColor(cell.center()),
                         picture.pixelColor(cell.center().x(), cell.top())};
    };
    grid->setFocus();
    const QPalette::ColorGroup group = grid->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor highlight = grid->palette().color(group, QPalette::Highlight);
    const auto [inside, edge] = pixelsOf(u"Кадры"_s);
    EXPECT_EQ(inside, Yellow);
    EXPECT_EQ(edge, highlight);
    const QColor plain = pixelsOf(u"Вовремя"_s).first;
    EXPECT_NE(plain, grid->palette().color(QPalette::Base));
    EXPECT_NE(plain, Yellow);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(ControlViewsTest);
