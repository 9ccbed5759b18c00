#include "runtime/widgets/chart/BarChart.h"

#include "runtime/widgets/chart/BarSeries.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHelpEvent>
#include <QHorizontalBarSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

constexpr int kBarRoom = 18;   // least height of one bar with its mark
constexpr int kPlotFrame = 90; // title, value axis and margins around the bars

} // namespace

QString BarValueText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qlonglong(value));
    return QString::number(value, 'g', 6);
}

BarChart::BarChart(QWidget* parent)
    : QWidget(parent), series_(new BarSeries(this)), scroll_(new QScrollArea(this)), content_(new QWidget),
      view_(new QChartView), chart_(new QChart), bars_(new QHorizontalBarSeries),
      categories_(new QBarCategoryAxis), values_(new QValueAxis), legend_(new ChartLegend)
{
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(6, 4, 14, 4));
    chart_->addSeries(bars_);
    categories_->append(u" "_s);
    chart_->addAxis(categories_, Qt::AlignLeft);
    chart_->addAxis(values_, Qt::AlignBottom);
    bars_->attachAxis(categories_);
    bars_->attachAxis(values_);
    categories_->setVisible(false);
    bars_->setBarWidth(0.9);
    bars_->setLabelsVisible(true);
    bars_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars_->setLabelsFormat(u"@value"_s);
    values_->setLabelFormat(u"%g"_s);
    values_->setRange(0, 10);

    {
        // The view lets go of the chart it was made with without deleting it.
        QChart* initial = view_->chart();
        view_->setChart(chart_);
        delete initial;
    }
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMinimumHeight(120);

    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(view_, 1);
    contentLayout->addWidget(legend_);
    content_->setAutoFillBackground(true);
    {
        QPalette pal = content_->palette();
        pal.setColor(QPalette::Window, Qt::white);
        content_->setPalette(pal);
    }

    scroll_->setFrameShape(QFrame::StyledPanel);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    scroll_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    connect(series_, &BarSeries::changed, this, &BarChart::rebuild);
    // A bar shows its point's value and whole label in its tooltip.
    view_->viewport()->installEventFilter(this);
    rebuild();
}

BarChart::~BarChart() = default;

void BarChart::setTitle(const QString& title)
{
    chart_->setTitle(title);
}

QString BarChart::title() const
{
    return chart_->title();
}

void BarChart::setTitleFont(const QFont& font)
{
    chart_->setTitleFont(font);
    chart_->setTitleBrush(QBrush(Qt::black));
    fitContent();
}

void BarChart::setLegendTitle(const QString& title)
{
    legend_->setTitle(title);
    fitContent();
}

void BarChart::rebuild()
{
    bars_->clear();
    QList<ChartLegend::Entry> entries;
    double top = 0;
    const auto& points = series_->points();
    // Sets are drawn from the bottom up: the last point goes in first.
    for (auto it = points.crbegin(); it != points.crend(); ++it) {
        auto* set = new QBarSet(it->label);
        set->append(it->value);
        set->setColor(it->color);
        set->setBorderColor(it->color.darker(140));
        set->setLabelColor(Qt::black);
        bars_->append(set);
        top = std::max(top, it->value);
    }
    // The bars fill their band, leaving a small margin above and below (a
    // lone bar is not drawn as a slab across the whole plot).
    const auto n = double(points.size());
    bars_->setBarWidth(n <= 1 ? 0.6 : std::min(0.97, 1.0 - 1.0 / (n + 5)));
    for (const BarSeries::Point& p : points)
        entries.append({p.color, BarValueText(p.value), p.label});
    legend_->setEntries(entries);

    // Room to the right of the longest bar for its mark.
    values_->setTickCount(7);
    values_->setRange(0, top > 0 ? top * 1.1 : 10);
    values_->applyNiceNumbers();
    fitContent();
}

QRectF BarChart::barRect(int index) const
{
    const int n = series_->Count();
    if (index < 0 || index >= n)
        return {};
    // The one category spans -0.5 .. 0.5; its bars share the bar width, the
    // first point at the top.
    const double band = bars_->barWidth() / n;
    const double top = bars_->barWidth() / 2 - index * band;
    const QPointF a = chart_->mapToPosition(QPointF(0, top), bars_);
    const QPointF b = chart_->mapToPosition(QPointF(series_->point(index).value, top - band), bars_);
    return QRectF(a, b).normalized();
}

int BarChart::pointAt(const QPoint& viewPos) const
{
    const QPointF scenePos = view_->mapToScene(viewPos);
    const QPointF chartPos = chart_->mapFromScene(scenePos);
    for (int i = 0; i < series_->Count(); ++i) {
        if (barRect(i).contains(chartPos))
            return i;
    }
    return -1;
}

int BarChart::plotMinimumHeight() const
{
    return kPlotFrame + series_->Count() * kBarRoom;
}

void BarChart::fitContent()
{
    const int width = scroll_->viewport()->width();
    const int legendHeight = legend_->heightForWidth(width);
    legend_->setFixedHeight(legendHeight);
    content_->setMinimumHeight(std::max(plotMinimumHeight(), 120) + legendHeight);
}

void BarChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

bool BarChart::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport narrows when the scroll bar appears: the legend may need
    // another row then.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitContent();
    if (watched == view_->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int i = pointAt(help->pos());
        if (i >= 0) {
            const BarSeries::Point& p = series_->point(i);
            QToolTip::showText(help->globalPos(), BarValueText(p.value) + u' ' + p.label, view_);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rt
