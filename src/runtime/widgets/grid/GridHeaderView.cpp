#include "runtime/widgets/grid/GridHeaderView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

namespace rt {

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QHeaderView::sectionClicked, this, &GridHeaderView::onSectionClicked);
    connect(this, &QHeaderView::sectionMoved, this, [this] { rebuild(); });
    // A merged cell spans several sections: repaint it whole.
    connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
}

void GridHeaderView::setModel(QAbstractItemModel* model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection& c : std::as_const(modelConnections_))
        disconnect(c);
    modelConnections_.clear();
    QHeaderView::setModel(model);
    if (model) {
        const auto rebuildLater = [this] { rebuild(); };
        modelConnections_ = {
            connect(model, &QAbstractItemModel::modelReset, this, rebuildLater),
            connect(model, &QAbstractItemModel::columnsInserted, this, rebuildLater),
            connect(model, &QAbstractItemModel::columnsRemoved, this, rebuildLater),
            connect(model, &QAbstractItemModel::headerDataChanged, this,
                    [this](Qt::Orientation o, int, int) {
                        if (o == Qt::Horizontal)
                            rebuild();
                    }),
        };
    }
    rebuild();
}

void GridHeaderView::rebuild()
{
    shownSections_.clear();
    QStringList titles;
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        shownSections_.append(logical);
        titles.append(model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString());
    }
    const int oldLevels = layout_.levels;
    layout_ = layoutHeader(titles);
    if (layout_.levels != oldLevels)
        updateGeometry();
    viewport()->update();
}

int GridHeaderView::levelHeight() const
{
    return fontMetrics().height() + 6;
}

QSize GridHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(layout_.levels * levelHeight());
    return size;
}

bool GridHeaderView::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    return QHeaderView::event(event);
}

QRect GridHeaderView::cellRect(const HeaderCell& cell) const
{
    if (cell.first < 0 || cell.first + cell.span > shownSections_.size())
        return {};
    const int firstLogical = shownSections_.at(cell.first);
    const int lastLogical = shownSections_.at(cell.first + cell.span - 1);
    const int left = sectionViewportPosition(firstLogical);
    const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    const int h = levelHeight();
    const int top = cell.level * h;
    const int bottom = cell.level + cell.levelSpan >= layout_.levels ? height() : top + cell.levelSpan * h;
    return QRect(left, top, right - left, bottom - top);
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const int position = int(shownSections_.indexOf(logicalIndex));
    if (position < 0 || !rect.isValid())
        return;
    painter->setClipRect(rect);
    for (const HeaderCell& cell : layout_.cellsOf(position)) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cellRect(cell);
        opt.section = logicalIndex;
        opt.state |= QStyle::State_Enabled;
        opt.textAlignment = Qt::AlignCenter;
        opt.sortIndicator = QStyleOptionHeader::None;
        opt.position = QStyleOptionHeader::Middle;
        // The style draws the frame; the text is drawn here so that it can
        // wrap or be elided within the cell.
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        QRect textRect = opt.rect.adjusted(3, 1, -3, -1);
        const bool marked = cell.leaf && logicalIndex == markerSection_;
        if (marked)
            textRect.setRight(textRect.right() - 10);
        painter->setPen(opt.palette.color(QPalette::ButtonText));
        const QFontMetrics fm = painter->fontMetrics();
        const int wrapFlags = Qt::AlignCenter | Qt::TextWordWrap;
        if (fm.horizontalAdvance(cell.text) > textRect.width() &&
            fm.boundingRect(textRect, wrapFlags, cell.text).height() <= textRect.height()) {
            // A title that fits in the cell's height wraps onto several lines.
            painter->drawText(textRect, wrapFlags, cell.text);
        } else {
            painter->drawText(textRect, Qt::AlignCenter,
                              fm.elidedText(cell.text, Qt::ElideRight, textRect.width()));
        }
        if (marked)
            paintMarker(painter, opt.rect);
    }
}

void GridHeaderView::paintMarker(QPainter* painter, const QRect& cell) const
{
    const int w = 7;
    const int x = cell.right() - w - 3;
    const int y = cell.center().y();
    QPolygon arrow;
    if (markerDescending_)
        arrow << QPoint(x, y - 2) << QPoint(x + w, y - 2) << QPoint(x + w / 2, y + 2);
    else
        arrow << QPoint(x, y + 2) << QPoint(x + w, y + 2) << QPoint(x + w / 2, y - 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPolygon(arrow);
    painter->restore();
}

void GridHeaderView::setSortMarker(int logicalSection, bool descending)
{
    markerSection_ = logicalSection;
    markerDescending_ = descending;
    viewport()->update();
}

void GridHeaderView::mousePressEvent(QMouseEvent* event)
{
    pressPos_ = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

// Only a click on a column's own title cell counts, not one on a group cell
// shared with its neighbours.
void GridHeaderView::onSectionClicked(int logicalIndex)
{
    const int position = int(shownSections_.indexOf(logicalIndex));
    if (position < 0)
        return;
    if (cellRect(layout_.leafOf(position)).contains(pressPos_))
        Q_EMIT titleClicked(logicalIndex);
}

} // namespace rt
