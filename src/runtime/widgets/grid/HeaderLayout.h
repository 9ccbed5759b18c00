#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace rt {

// One cell of a multi-level column header. Columns are counted in the order
// they are shown. A group cell holds a leading title part shared by
// neighbouring columns; a leaf cell holds a column's last part and reaches
// down to the bottom level.
struct HeaderCell {
    int level = 0;     // top level of the cell, 0 = topmost
    int levelSpan = 1; // number of levels covered
    int first = 0;     // first column covered
    int span = 1;      // number of columns covered
    QString text;
    bool leaf = false;

    bool covers(int column) const { return column >= first && column < first + span; }
    bool operator==(const HeaderCell&) const = default;
};

struct HeaderLayout {
    int levels = 1;
    QList<HeaderCell> cells; // by level, then by column

    // The cells that cover a column, top to bottom.
    QList<HeaderCell> cellsOf(int column) const;
    // The leaf cell of a column.
    HeaderCell leafOf(int column) const;
};

// Splits titles written with "|" into levels. Neighbouring columns share a
// group cell at a level when all their parts up to and including that level
// are equal and neither ends there; a column's last part is its own leaf cell.
HeaderLayout layoutHeader(const QStringList& titles);

} // namespace rt
