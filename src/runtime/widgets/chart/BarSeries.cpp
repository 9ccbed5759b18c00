#include "runtime/widgets/chart/BarSeries.h"

#include <cmath>
#include <iterator>

namespace rt {

namespace {

// The automatic colour of the point at a position of the series: neighbours
// differ clearly, and no two of the first several dozen are alike. A position
// is never negative (the type says so), so the tone is always one of three.
QColor autoColor(size_t index)
{
    // A fixed set of clear colours first, then hues spread by the golden
    // angle in three tones, so that long series stay distinguishable.
    static const QColor base[] = {
        QColor(0xE0, 0x30, 0x30), QColor(0x30, 0xA0, 0x30), QColor(0xF0, 0xC0, 0x20),
        QColor(0x30, 0x60, 0xD0), QColor(0xE0, 0x70, 0x20), QColor(0x90, 0x40, 0xB0),
        QColor(0x20, 0xB0, 0xB0), QColor(0xD0, 0x40, 0x90), QColor(0x80, 0x80, 0x80),
        QColor(0x90, 0x60, 0x30), QColor(0x80, 0xC0, 0x40), QColor(0x20, 0x30, 0x80),
    };
    constexpr size_t baseCount = std::size(base);
    if (index < baseCount)
        return base[index];
    const size_t n = index - baseCount;
    const double hue = std::fmod(17.0 + double(n) * 137.508, 360.0);
    static const double tones[][2] = {{0.75, 0.85}, {0.55, 0.65}, {0.45, 0.95}};
    const auto& tone = tones[n % std::size(tones)];
    return QColor::fromHsvF(float(hue / 360.0), float(tone[0]), float(tone[1]));
}

} // namespace

BarSeries::BarSeries(QObject* parent) : QObject(parent) {}

void BarSeries::Add(double value, const QString& label)
{
    points_.append({value, label, autoColor(size_t(points_.size()))});
    notify();
}

void BarSeries::Clear()
{
    if (points_.isEmpty())
        return;
    points_.clear();
    notify();
}

void BarSeries::notify()
{
    if (batches_ > 0)
        pending_ = true;
    else
        Q_EMIT changed();
}

} // namespace rt
