#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace rt {

// A chart's legend with one entry per point: its colour, its value, then its
// label, under a title, in a framed box with a soft shadow. Entries go down
// the first column, then the next; there are as many columns as fit the
// width. A label too long for its column ends in an ellipsis and shows whole
// in the entry's tooltip.
class ChartLegend : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QColor color;
        QString value;
        QString label;
    };

    explicit ChartLegend(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setEntries(const QList<Entry>& entries);
    const QList<Entry>& entries() const { return entries_; }
    // Shadow offset right and down, in pixels, and its transparency (0..1).
    void setShadow(int offset, qreal transparency);

    // How the entries are placed at a width.
    int columnCount(int width) const;
    // The entry under a point of the widget (-1: none), and the text it shows
    // for its label at the widget's width (elided when it does not fit).
    int entryAt(const QPoint& pos) const;
    QRect entryGeometry(int index) const;
    QString shownLabel(int index) const;

    // The height the entries need at a width (the owner sets it: the legend
    // takes no part in its layout's height-for-width).
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Geometry {
        QRect box; // the framed box
        int columns = 1;
        int rows = 0;
        int columnWidth = 0;
        int valueWidth = 0;
        int rowHeight = 0;
        int titleHeight = 0;
    };
    Geometry layoutFor(int width) const;
    QRect entryRect(const Geometry& g, int index) const;
    QRect labelRect(const Geometry& g, int index) const;

    QString title_;
    QList<Entry> entries_;
    int shadowOffset_ = 2;
    qreal shadowTransparency_ = 0.5;
};

} // namespace rt
