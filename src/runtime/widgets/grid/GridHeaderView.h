#pragma once

#include "runtime/widgets/grid/HeaderLayout.h"

#include <QHeaderView>
#include <QPoint>

namespace rt {

// The horizontal header of DBGrid. Titles written with "|" are drawn as
// stacked levels, neighbouring columns (in the order shown) sharing the cells
// of their common leading parts; the height follows the number of levels. It
// draws the sort marker of one column and reports clicks on a column's own
// (bottom) title cell as titleClicked().
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

    // Sort marker: section -1 shows none; descending points down.
    void setSortMarker(int logicalSection, bool descending);
    int markerSection() const { return markerSection_; }
    bool markerDescending() const { return markerDescending_; }

    const HeaderLayout& headerLayout() const { return layout_; }
    int levelHeight() const;
    // Rectangle of a cell in viewport coordinates.
    QRect cellRect(const HeaderCell& cell) const;

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    void titleClicked(int logicalSection);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    void onSectionClicked(int logicalIndex);
    void paintMarker(QPainter* painter, const QRect& cell) const;

    HeaderLayout layout_;
    QList<int> shownSections_; // logical index of each shown column, in order
    int markerSection_ = -1;
    bool markerDescending_ = true;
    QPoint pressPos_;
    QList<QMetaObject::Connection> modelConnections_;
};

} // namespace rt
