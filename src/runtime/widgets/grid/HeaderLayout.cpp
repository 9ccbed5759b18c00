#include "runtime/widgets/grid/HeaderLayout.h"

#include <algorithm>

namespace rt {

namespace {

// True when both titles continue past level and agree on parts 0..level.
bool shareGroup(const QStringList& a, const QStringList& b, int level)
{
    if (a.size() <= level + 1 || b.size() <= level + 1)
        return false;
    for (int i = 0; i <= level; ++i) {
        if (a.at(i) != b.at(i))
            return false;
    }
    return true;
}

} // namespace

QList<HeaderCell> HeaderLayout::cellsOf(int column) const
{
    QList<HeaderCell> result;
    for (const HeaderCell& cell : cells) {
        if (cell.covers(column))
            result.append(cell);
    }
    return result;
}

HeaderCell HeaderLayout::leafOf(int column) const
{
    for (const HeaderCell& cell : cells) {
        if (cell.leaf && cell.first == column)
            return cell;
    }
    return {};
}

HeaderLayout layoutHeader(const QStringList& titles)
{
    QList<QStringList> parts;
    parts.reserve(titles.size());
    int levels = 1;
    for (const QString& title : titles) {
        parts.append(title.split(u'|'));
        levels = std::max(levels, int(parts.last().size()));
    }

    HeaderLayout layout;
    layout.levels = levels;
    const int n = int(parts.size());
    for (int level = 0; level < levels; ++level) {
        for (int i = 0; i < n; ++i) {
            const QStringList& p = parts.at(i);
            const int last = int(p.size()) - 1;
            if (last == level) {
                layout.cells.append({level, levels - level, i, 1, p.at(level), true});
            } else if (last > level) {
                int j = i;
                while (j + 1 < n && shareGroup(p, parts.at(j + 1), level))
                    ++j;
                layout.cells.append({level, 1, i, j - i + 1, p.at(level), false});
                i = j;
            }
        }
    }
    return layout;
}

} // namespace rt
