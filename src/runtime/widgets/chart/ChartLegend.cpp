#include "runtime/widgets/chart/ChartLegend.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr int kOuter = 4;       // space around the box
constexpr int kPadding = 6;     // inside the box
constexpr int kSwatch = 12;     // colour square
constexpr int kGap = 6;         // between swatch, value and label
constexpr int kColumnGap = 12;  // between columns
constexpr int kMinColumn = 200; // a column is never made narrower than this to add another
constexpr int kMinLabel = 60;   // the least room a label gets

} // namespace

ChartLegend::ChartLegend(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
}

void ChartLegend::setTitle(const QString& title)
{
    title_ = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void ChartLegend::setEntries(const QList<Entry>& entries)
{
    entries_ = entries;
    updateGeometry();
    update();
}

void ChartLegend::setShadow(int offset, qreal transparency)
{
    shadowOffset_ = offset;
    shadowTransparency_ = transparency;
    update();
}

ChartLegend::Geometry ChartLegend::layoutFor(int width) const
{
    const QFontMetrics fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bfm(bold);

    Geometry g;
    g.rowHeight = std::max(fm.height(), kSwatch) + 3;
    g.titleHeight = title_.isEmpty() ? 0 : bfm.height() + 4;
    for (const Entry& e : entries_)
        g.valueWidth = std::max(g.valueWidth, fm.horizontalAdvance(e.value));
    // Measured as eliding measures it (fractional widths rounded up), so a
    // label given its whole width is not cut.
    const QFontMetricsF fmf(font());
    int labelWidth = 0;
    for (const Entry& e : entries_)
        labelWidth = std::max(labelWidth, int(std::ceil(fmf.horizontalAdvance(e.label))));

    const int n = int(entries_.size());
    const int avail = std::max(1, width - 2 * kOuter - 2 * kPadding - shadowOffset_);
    const int fixedPart = kSwatch + kGap + g.valueWidth + kGap;
    const int natural = fixedPart + std::max(labelWidth, kMinLabel);
    const int step = std::min(natural, kMinColumn) + kColumnGap;
    g.columns = std::clamp((avail + kColumnGap) / step, 1, std::max(1, n));
    g.rows = n == 0 ? 0 : (n + g.columns - 1) / g.columns;
    // Fewer columns when the same rows hold every entry.
    if (g.rows > 0)
        g.columns = (n + g.rows - 1) / g.rows;
    g.columnWidth = std::min(natural, (avail - (g.columns - 1) * kColumnGap) / g.columns);

    const int inner =
        std::max(g.columns * g.columnWidth + (g.columns - 1) * kColumnGap, bfm.horizontalAdvance(title_));
    const int boxWidth = std::min(inner + 2 * kPadding, width - 2 * kOuter - shadowOffset_);
    const int boxHeight = 2 * kPadding + g.titleHeight + g.rows * g.rowHeight;
    g.box = QRect((width - boxWidth - shadowOffset_) / 2, kOuter, boxWidth, boxHeight);
    return g;
}

int ChartLegend::columnCount(int width) const
{
    return layoutFor(width).columns;
}

QRect ChartLegend::entryRect(const Geometry& g, int index) const
{
    const int column = index / std::max(1, g.rows);
    const int row = index % std::max(1, g.rows);
    const int innerWidth = g.columns * g.columnWidth + (g.columns - 1) * kColumnGap;
    const int left = g.box.left() + (g.box.width() - innerWidth) / 2;
    return QRect(left + column * (g.columnWidth + kColumnGap),
                 g.box.top() + kPadding + g.titleHeight + row * g.rowHeight, g.columnWidth, g.rowHeight);
}

QRect ChartLegend::labelRect(const Geometry& g, int index) const
{
    const QRect r = entryRect(g, index);
    const int offset = kSwatch + kGap + g.valueWidth + kGap;
    return QRect(r.left() + offset, r.top(), std::max(0, r.width() - offset), r.height());
}

int ChartLegend::entryAt(const QPoint& pos) const
{
    const Geometry g = layoutFor(width());
    for (int i = 0; i < entries_.size(); ++i) {
        if (entryRect(g, i).contains(pos))
            return i;
    }
    return -1;
}

QRect ChartLegend::entryGeometry(int index) const
{
    return entryRect(layoutFor(width()), index);
}

QString ChartLegend::shownLabel(int index) const
{
    const Geometry g = layoutFor(width());
    return QFontMetrics(font()).elidedText(entries_.at(index).label, Qt::ElideRight,
                                           labelRect(g, index).width());
}

int ChartLegend::heightForWidth(int width) const
{
    const Geometry g = layoutFor(width);
    return g.box.bottom() + 1 + shadowOffset_ + kOuter;
}

QSize ChartLegend::sizeHint() const
{
    const int w = std::max(width(), 400);
    return QSize(w, heightForWidth(w));
}

QSize ChartLegend::minimumSizeHint() const
{
    return QSize(kMinColumn, heightForWidth(kMinColumn));
}

void ChartLegend::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Geometry g = layoutFor(width());

    // The shadow, then the box over it.
    QColor shadow(Qt::black);
    shadow.setAlphaF(float(1.0 - shadowTransparency_));
    if (shadowOffset_ > 0)
        p.fillRect(g.box.translated(shadowOffset_, shadowOffset_), shadow);
    p.fillRect(g.box, Qt::white);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(g.box.adjusted(0, 0, -1, -1));

    if (!title_.isEmpty()) {
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(QRect(g.box.left(), g.box.top() + kPadding, g.box.width(), g.titleHeight),
                   Qt::AlignHCenter | Qt::AlignTop, title_);
        p.setFont(font());
    }

    const QFontMetrics fm(font());
    for (int i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_.at(i);
        const QRect r = entryRect(g, i);
        const QRect swatch(r.left(), r.top() + (r.height() - kSwatch) / 2, kSwatch, kSwatch);
        p.fillRect(swatch, e.color);
        p.setPen(Qt::black);
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
        const QRect value(swatch.right() + 1 + kGap, r.top(), g.valueWidth, r.height());
        p.drawText(value, Qt::AlignRight | Qt::AlignVCenter, e.value);
        const QRect label = labelRect(g, i);
        p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(e.label, Qt::ElideRight, label.width()));
    }
}

bool ChartLegend::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int i = entryAt(help->pos());
        if (i >= 0)
            QToolTip::showText(help->globalPos(), entries_.at(i).value + u' ' + entries_.at(i).label, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace rt
