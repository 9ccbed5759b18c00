#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace rt {

// One entry of a column's pick list: the value stored and the text shown.
struct PickItem {
    QVariant code;
    QString caption;
};

// One column of a data-aware grid.
struct GridColumn {
    QString field;    // dataset column shown
    QString title;    // title text; "|" separates stacked title levels
    int width = 64;   // initial width in pixels
    int minWidth = 0; // 0: no lower bound beyond the header's own
    int maxWidth = 0; // 0: no upper bound
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool readOnly = false;
    bool titleClickable = false; // the title takes sort-marker clicks
    // In a grid that fits its columns to its width: this column takes the
    // width the others leave (they keep theirs), never less than minWidth;
    // past that the grid scrolls sideways.
    bool fill = false;
    QList<PickItem> pickList; // non-empty: shows captions, stores codes

    bool hasPickList() const { return !pickList.isEmpty(); }
    // Clamps a width to [minWidth, maxWidth].
    int clampWidth(int w) const;
};

} // namespace rt
