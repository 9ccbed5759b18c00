// The bar chart control: many points and long labels stay readable.
#include "runtime/widgets/chart/BarChart.h"
#include "runtime/ui/Fonts.h"
#include "runtime/widgets/chart/BarSeries.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kLong = u"учреждения дополнительного профессионального образования и повышения квалификации"_s;

TEST(BarChart, ElevenOrSixtyPointsAllGetABarAndAReadableLegendEntry)
{
    struct Case {
        int points;
        bool scrolls;
    };
    for (const Case c : {Case{11, false}, Case{60, true}}) {
        SCOPED_TRACE(c.points);
        rt::BarChart chart;
        chart.resize(770, 540);
        chart.show();
        {
            const rt::BarSeries::Batch batch(*chart.series());
            for (int i = 0; i < c.points; ++i)
                chart.series()->Add(i + 1, u"Отрасль %1 — "_s.arg(i + 1) + (i % 7 == 0 ? kLong : QString()));
        }
        QApplication::processEvents();

        EXPECT_EQ(chart.barSeries()->count(), c.points);
        // The first point is the top bar; each bar answers for its own point.
        EXPECT_LT(chart.barRect(0).top(), chart.barRect(1).top());
        for (int i : {0, c.points / 2, c.points - 1}) {
            const QRectF bar = chart.barRect(i);
            EXPECT_GE(bar.height(), 10.0) << i;
            const QPointF scene = chart.chart()->mapToScene(bar.center());
            EXPECT_EQ(chart.pointAt(chart.chartView()->mapFromScene(scene)), i);
        }
        std::set<QRgb> colours;
        for (const auto& p : chart.series()->points())
            colours.insert(p.color.rgb());
        EXPECT_EQ(int(colours.size()), c.points) << "every bar in its own colour";

        // Every bar keeps its room; the chart scrolls rather than squeeze them.
        QScrollArea* area = chart.scrollArea();
        EXPECT_GE(area->widget()->height(), chart.plotMinimumHeight() + chart.legend()->height());
        EXPECT_EQ(area->verticalScrollBar()->maximum() > 0, c.scrolls);

        // The legend holds every entry; a long label is cut with an ellipsis
        // and shows whole in its tooltip.
        rt::ChartLegend* legend = chart.legend();
        EXPECT_EQ(legend->height(), legend->heightForWidth(legend->width()));
        EXPECT_GE(legend->columnCount(legend->width()), 2);
        const QString shown = legend->shownLabel(0);
        EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        EXPECT_TRUE(kLong.startsWith(shown.mid(12).chopped(1))) << shown.toStdString();
        EXPECT_EQ(legend->shownLabel(1), u"Отрасль 2 — "_s);
        // The last entry lies inside the legend.
        const QRect last = legend->entryGeometry(c.points - 1);
        EXPECT_TRUE(legend->rect().contains(last)) << last.y() << " " << legend->height();
        EXPECT_EQ(legend->entryAt(last.center()), c.points - 1);
    }
}

TEST(BarChart, ValuesShowAsWholeNumbers)
{
    EXPECT_EQ(rt::BarValueText(12.0), u"12"_s);
    EXPECT_EQ(rt::BarValueText(0.0), u"0"_s);
    EXPECT_EQ(rt::BarValueText(2.5), u"2.5"_s);
}

} // namespace

// The branches of a register in the design font: a legend wide enough for
// its columns shows every label whole, the longest one included.
TEST(BarChart, LabelsThatHaveRoomShowWhole)
{
    const QStringList branches{u"Органы власти и управления"_s,
                               u"Промышленность"_s,
                               u"Сельское хозяйство"_s,
                               u"Транспорт и связь"_s,
                               u"Строительство"_s,
                               u"Образование"_s,
                               u"Здравоохранение"_s,
                               u"Культура"_s,
                               u"Финансы и торговля"_s,
                               u"Социальная защита"_s,
                               u"Жилищно-коммунальное хозяйство"_s};
    for (const int pointSize : {8, 9}) {
        SCOPED_TRACE(pointSize);
        QFont font = rt::designFont();
        font.setPointSize(pointSize);
        rt::BarChart chart;
        chart.setFont(font);
        chart.resize(770, 540);
        chart.show();
        {
            const rt::BarSeries::Batch batch(*chart.series());
            for (int i = 0; i < branches.size(); ++i)
                chart.series()->Add(10 + i, branches.at(i));
        }
        QApplication::processEvents();
        rt::ChartLegend* legend = chart.legend();
        for (int i = 0; i < branches.size(); ++i)
            EXPECT_EQ(legend->shownLabel(i), branches.at(i));
    }
}
