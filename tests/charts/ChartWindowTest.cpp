// The charts window: the points counted per branch, the bars and the legend
// that show them, and their export to a workbook read back from the file.
#include "data/DBModUnit.h"
#include "mainwindow/MainWindowFixture.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/chart/BarChart.h"
#include "runtime/widgets/chart/BarSeries.h"
#include "runtime/xlsx/Workbook.h"
#include "support/OpenerSpy.h"
#include "support/PrintedPages.h"
#include "ui/main/ChartFrmUnit.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>

#include <set>

using rt::xlsx::CellType;

namespace {

struct Point {
    double value;
    QString label;
    bool operator==(const Point&) const = default;
};
[[maybe_unused]] void PrintTo(const Point& p, std::ostream* os)
{
    *os << p.value << " " << p.label.toStdString();
}

QList<Point> pointsOf(const rt::BarSeries& s)
{
    QList<Point> out;
    for (const auto& p : s.points())
        out.append({p.value, p.label});
    return out;
}

class ChartWindow : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        // The sample: first-level branches 1 (five organisations), 2 (none),
        // 5 and 7 (one each), three organisations without a branch; and one
        // whose branch is no branch row.
        seedSample(db);
        db.exec(
            u"INSERT INTO organisations (id, branch, subbranch, shortname) VALUES (11, 99, 98, 'Потерянная')"_s);
    }

    // "Диаграммы" with the script acting in the shown window.
    void open(const std::function<void(TChartFrm&)>& actions)
    {
        script.answerModal([=](QDialog* dialog) {
            auto* frm = qobject_cast<TChartFrm*>(dialog);
            EXPECT_NE(frm, nullptr);
            if (!frm)
                return 0;
            frm->show();
            actions(*frm);
            frm->btnCancel->click();
            return frm->result();
        });
        test::trigger(w().N40);
    }

    void addOrganisation(qlonglong branch) const
    {
        rt::Statement q(DBMod->myServer,
                        u"INSERT INTO organisations (branch, shortname) VALUES (?, 'Ещё одна')"_s);
        q.bind(1, branch);
        q.exec();
    }

    rt::xlsx::Workbook shown(int index = 0)
    {
        EXPECT_GT(spy.opened.size(), index);
        return rt::xlsx::Workbook::open(spy.opened.value(index));
    }

    const QList<Point> expected{{5, u"Промышленность"_s}, {1, u"Связь"_s}, {1, u"Прочие"_s}};
    test::OpenerSpy spy;
};

QString text(const rt::xlsx::Worksheet& s, unsigned r, unsigned c)
{
    const auto v = s.cell(r, c);
    return v.type == CellType::Text ? v.text : u"<not text>"_s;
}

TEST_P(ChartWindow, OkCountsTheOrganisationsOfEachBranchAndShowsThem)
{
    start();
    open([&](TChartFrm& f) {
        EXPECT_EQ(f.windowTitle(), u"Диаграммы"_s);
        EXPECT_EQ(rt::helpContextOf(&f), 1070);
        EXPECT_EQ(f.size(), QSize(770, 580));
        EXPECT_FALSE(f.cbGroupBy->isEnabled());
        EXPECT_EQ(f.cbGroupBy->currentText(), u"отраслям"_s);
        EXPECT_EQ(f.cbGroupBy->count(), 3);
        EXPECT_EQ(f.Chart1->title(), u"Количество организаций по отраслям"_s);
        EXPECT_TRUE(f.Chart1->chart()->titleFont().bold());
        EXPECT_EQ(f.Chart1->legend()->title(), u"Отрасли"_s);
        EXPECT_EQ(f.Series1->Count(), 0) << "the window opens with an empty chart";

        f.btnok->click();
        EXPECT_EQ(pointsOf(*f.Series1), expected);
        // One bar set per point, the first point on top, each in its colour,
        // marked with its value.
        const QList<QBarSet*> sets = f.Chart1->barSeries()->barSets();
        ASSERT_EQ(sets.size(), 3);
        EXPECT_EQ(sets.last()->label(), u"Промышленность"_s);
        EXPECT_EQ(sets.first()->label(), u"Прочие"_s);
        std::set<QRgb> colours;
        for (QBarSet* s : sets) {
            colours.insert(s->color().rgb());
            EXPECT_EQ(s->labelColor(), QColor(Qt::black));
        }
        EXPECT_EQ(colours.size(), 3u);
        EXPECT_TRUE(f.Chart1->barSeries()->isLabelsVisible());
        const auto axes = f.Chart1->chart()->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        EXPECT_FALSE(axes[0]->isVisible()) << "the category axis is hidden";
        // The legend: one entry per point, in point order: colour, value, label.
        const auto entries = f.Chart1->legend()->entries();
        ASSERT_EQ(entries.size(), 3);
        EXPECT_EQ(entries[0].value, u"5"_s);
        EXPECT_EQ(entries[0].label, u"Промышленность"_s);
        EXPECT_EQ(entries[0].color, f.Series1->point(0).color);
        EXPECT_EQ(entries[0].color, sets.last()->color());

        // Each press reads the register again.
        addOrganisation(7);
        f.btnok->click();
        EXPECT_EQ(pointsOf(*f.Series1),
                  (QList<Point>{{5, u"Промышленность"_s}, {1, u"Связь"_s}, {2, u"Прочие"_s}}));
        EXPECT_EQ(f.Chart1->barSeries()->count(), 3);
    });
    // A new window for the next showing: nothing carries over.
    open([&](TChartFrm& f) { EXPECT_EQ(f.Series1->Count(), 0); });
}

TEST_P(ChartWindow, ExportFillsAnEmptyChartFirstAndReusesItsPointsAfterwards)
{
    start();
    open([&](TChartFrm& f) {
        f.Button1->click();
        EXPECT_EQ(pointsOf(*f.Series1), expected);
        // The export takes the points as they stand: no new count.
        addOrganisation(5);
        f.Button1->click();
    });
    ASSERT_EQ(spy.opened.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        rt::xlsx::Workbook wb = shown(i);
        ASSERT_EQ(wb.sheetCount(), 1);
        const rt::xlsx::Worksheet& s = wb.sheet(0);
        EXPECT_EQ(text(s, 1, 1), u"Количество организаций по отраслям"_s);
        EXPECT_FALSE(s.isBold(1, 1));
        EXPECT_EQ(text(s, 2, 1), u"Отрасль"_s);
        EXPECT_EQ(text(s, 2, 2), u"Кол-во"_s);
        EXPECT_TRUE(s.isBold(2, 1));
        EXPECT_TRUE(s.isBold(2, 2));
        EXPECT_NEAR(s.columnWidth(1).value_or(0), 100, 1.0);
        EXPECT_NEAR(s.columnWidth(2).value_or(0), 15, 1.0);
        EXPECT_EQ(s.lastRow(), 5u);
        for (int r = 0; r < expected.size(); ++r) {
            EXPECT_EQ(text(s, unsigned(r + 3), 1), expected[r].label);
            EXPECT_EQ(s.cell(unsigned(r + 3), 2).type, CellType::Number);
            EXPECT_EQ(s.cell(unsigned(r + 3), 2).number, expected[r].value);
            EXPECT_FALSE(s.isBold(unsigned(r + 3), 1));
        }
    }
}

// The export prints on one landscape page: the counts beside their branches,
// under the title and the column heads.
TEST_P(ChartWindow, ExportPrintsCountsBesideTheirBranches)
{
    if (!test::canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    start();
    open([&](TChartFrm& f) { f.Button1->click(); });
    ASSERT_EQ(spy.opened.size(), 1);
    const std::vector<test::PrintedPage> pages = test::printWorkbook(spy.opened[0]);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].landscape());
    EXPECT_TRUE(pages[0].text.contains(u"Страница 1 из 1"_s));
    EXPECT_EQ(test::pagesWithout(pages, {u"Количество организаций по отраслям"_s, u"Отрасль"_s, u"Кол-во"_s}),
              QList<int>{});
    for (const Point& p : expected)
        EXPECT_TRUE(pages[0].text.contains(
            QRegularExpression(p.label + u"\\s+"_s + QString::number(p.value) + u"\\s"_s)))
            << p.label.toStdString();
}

TEST_P(ChartWindow, AFailingSpreadsheetIsShownAndTheWindowStaysOpen)
{
    start();
    spy.works = false;
    script.answerMessage(rt::MsgButton::Ok);
    open([&](TChartFrm& f) {
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.Series1->Count(), 3);
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error);
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
}

TEST_P(ChartWindow, ALimitMetInACommandShowsAsAWarningAsInEveryWindow)
{
    // The window's commands run under the windows' command guard: a limit
    // is a warning captioned "Внимание", not the general error display.
    start();
    // The spy still notes the workbook, so it is removed at the end.
    reports::Spreadsheet::opener = [noted = reports::Spreadsheet::opener](const QUrl& url) -> bool {
        noted(url);
        throw LimitError(u"Книг слишком много."_s);
    };
    script.answerMessage(rt::MsgButton::Ok);
    open([&](TChartFrm& f) {
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
    });
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Внимание"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
    EXPECT_EQ(script.messages()[0].text, u"Книг слишком много."_s);
}

class EmptyChart : public ChartWindow {
protected:
    // Organisations, but none whose branch is a branch row.
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0)"_s);
        db.exec(u"INSERT INTO organisations (id, branch, shortname) VALUES (1, 5, 'А'), (2, NULL, 'Б')"_s);
    }
};

TEST_P(EmptyChart, OkLeavesTheChartEmptyAndTheExportWritesOnlyTheHeader)
{
    start();
    open([&](TChartFrm& f) {
        f.btnok->click();
        EXPECT_EQ(f.Series1->Count(), 0);
        EXPECT_EQ(f.Chart1->barSeries()->count(), 0);
        EXPECT_TRUE(f.Chart1->legend()->entries().isEmpty());
        f.Button1->click();
    });
    rt::xlsx::Workbook wb = shown();
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    EXPECT_EQ(s.lastRow(), 2u);
    EXPECT_EQ(text(s, 1, 1), u"Количество организаций по отраслям"_s);
    EXPECT_EQ(text(s, 2, 1), u"Отрасль"_s);
    EXPECT_EQ(text(s, 2, 2), u"Кол-во"_s);
    EXPECT_EQ(s.cell(1, 2).type, CellType::Empty);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(ChartWindow);
TALVEN_ON_BOTH_ENGINES(EmptyChart);
