#pragma once

#include "runtime/widgets/chart/ChartLegend.h"

#include <QWidget>

class QChart;
class QChartView;
class QHorizontalBarSeries;
class QScrollArea;
class QValueAxis;
class QBarCategoryAxis;

namespace rt {

class BarSeries;

// A horizontal bar chart of one series: every bar in its own colour and
// marked with its value, the title above, the value axis below, the category
// axis hidden, and under the bars a legend with one entry per point (colour,
// value, label). The first point is the top bar and the first legend entry.
//
// Every bar keeps room for its mark and every entry a readable width: when
// the points need more height than the widget has, the chart scrolls.
class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);
    ~BarChart() override;

    // The series shown (owned by the chart).
    BarSeries* series() const { return series_; }

    void setTitle(const QString& title);
    QString title() const;
    void setTitleFont(const QFont& font);
    void setLegendTitle(const QString& title);

    QChart* chart() const { return chart_; }
    QChartView* chartView() const { return view_; }
    QHorizontalBarSeries* barSeries() const { return bars_; }
    ChartLegend* legend() const { return legend_; }
    QScrollArea* scrollArea() const { return scroll_; }

    // Where the bar of a point lies (in the chart's coordinates), and the
    // point whose bar is under a position of the chart view (-1: none).
    QRectF barRect(int index) const;
    int pointAt(const QPoint& viewPos) const;

    // The least height the bars need (title and axis included).
    int plotMinimumHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fitContent();

    BarSeries* series_;
    QScrollArea* scroll_;
    QWidget* content_;
    QChartView* view_;
    QChart* chart_;
    QHorizontalBarSeries* bars_;
    QBarCategoryAxis* categories_;
    QValueAxis* values_;
    ChartLegend* legend_;
};

// A point's value as its mark shows it: whole numbers without a fraction.
QString BarValueText(double value);

} // namespace rt
