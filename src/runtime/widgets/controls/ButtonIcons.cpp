#include "runtime/widgets/controls/ButtonIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>

namespace rt::detail {

namespace {

QPixmap canvas()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QIcon ellipsisIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QApplication::palette().color(QPalette::Text));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(3.5 + i * 4.5, 11.5), 1.5, 1.5);
    return QIcon(pm);
}

QIcon dropDownIcon()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QApplication::palette().color(QPalette::Text));
    p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(13, 6), QPointF(8, 11)}));
    return QIcon(pm);
}

} // namespace rt::detail
