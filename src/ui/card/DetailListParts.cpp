#include "ui/card/DetailListParts.h"

#include "data/ColumnRules.h"
#include "runtime/db/Dataset.h"
#include "runtime/widgets/grid/DBGrid.h"

#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// 16 x 16 pictures drawn at twice the size and scaled by the style on
// high-density screens.
QIcon drawn(void (*paint)(QPainter&))
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        paint(p);
        p.end();
        pm.setDevicePixelRatio(scale);
        icon.addPixmap(pm);
    }
    return icon;
}

// A sheet of paper, the background of the row pictures.
void sheet(QPainter& p)
{
    p.setPen(QPen(QColor(96, 110, 140), 1));
    p.setBrush(QColor(252, 252, 248));
    p.drawRect(QRectF(1.5, 1.5, 10, 12));
    p.setPen(QPen(QColor(160, 170, 190), 1));
    for (double y = 4.5; y <= 10.5; y += 3)
        p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
}

} // namespace

QIcon NewRowIcon()
{
    return drawn([](QPainter& p) {
        sheet(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 140, 50));
        p.drawEllipse(QRectF(7, 7, 9, 9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10.75, 8.5, 1.5, 6));
        p.drawRect(QRectF(8.5, 10.75, 6, 1.5));
    });
}

QIcon DeleteRowIcon()
{
    return drawn([](QPainter& p) {
        sheet(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QRectF(7, 7, 9, 9));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.3, 9.3), QPointF(13.7, 13.7));
        p.drawLine(QPointF(13.7, 9.3), QPointF(9.3, 13.7));
    });
}

QIcon SaveRowIcon()
{
    return drawn([](QPainter& p) {
        // A diskette: body, label and shutter.
        QPainterPath body;
        body.moveTo(1.5, 1.5);
        body.lineTo(12.5, 1.5);
        body.lineTo(14.5, 3.5);
        body.lineTo(14.5, 14.5);
        body.lineTo(1.5, 14.5);
        body.closeSubpath();
        p.setPen(QPen(QColor(30, 50, 100), 1));
        p.setBrush(QColor(60, 95, 170));
        p.drawPath(body);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(3.5, 2, 8, 5));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(4, 9.5, 8, 5));
        p.setBrush(QColor(60, 95, 170));
        p.drawRect(QRectF(9, 3, 1.5, 3));
    });
}

DetailButtons MakeDetailButtons(QWidget* parent, const DetailButtonSpec& add, const DetailButtonSpec& remove,
                                const DetailButtonSpec& apply)
{
    DetailButtons b;
    b.row = new QHBoxLayout;
    b.row->setContentsMargins(0, 0, 0, 0);
    b.row->setSpacing(1);
    auto make = [&](const DetailButtonSpec& spec, const QIcon& icon) {
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setAutoRaise(true); // flat
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(23, 22);
        button->setToolTip(spec.hint);
        button->setAccessibleName(spec.hint);
        // A click leaves the focus where it is, so the list keeps its pending row.
        button->setFocusPolicy(Qt::NoFocus);
        b.row->addWidget(button);
        return button;
    };
    b.add = make(add, NewRowIcon());
    b.remove = make(remove, DeleteRowIcon());
    b.apply = make(apply, SaveRowIcon());
    b.row->addStretch(1);
    return b;
}

void ShowControlReadOnly(QWidget* control, bool readOnly)
{
    if (auto* grid = qobject_cast<rt::DBGrid*>(control))
        grid->setReadOnly(readOnly);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setReadOnly(readOnly);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setReadOnly(readOnly);
    else if (auto* number = qobject_cast<QAbstractSpinBox*>(control))
        number->setReadOnly(readOnly);
    else
        control->setEnabled(!readOnly);
}

void ShowDetailReadOnly(std::initializer_list<QWidget*> controls, bool readOnly)
{
    for (QWidget* control : controls)
        ShowControlReadOnly(control, readOnly);
}

QVBoxLayout* LayOutDetailGroup(QGroupBox* group, const DetailButtons& buttons, rt::DBGrid* grid)
{
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    layout->addLayout(buttons.row);
    layout->addWidget(grid, 1);
    return layout;
}

void SetUpDetailGrid(rt::DBGrid* grid, const QString& accessibleName, bool rowIndicator)
{
    grid->setAccessibleName(accessibleName);
    grid->setReadOnly(false);
    grid->setRowIndicator(rowIndicator);
    grid->setGridLines(true);
    grid->setTabKeyNavigation(true);
    grid->setConfirmDelete(true);
    grid->setConfirmDeleteText(u"Удалить запись?"_s);
    // The columns share the list's width in proportion to their widths, so
    // that none is cut off where the fonts are wider than the widths allow.
    grid->setFitColumnsToWidth(true);
}

void BindDetailGrid(rt::DBGrid* grid, rt::DataSource* source)
{
    grid->setDataSource(source);
    if (rt::Dataset* ds = source ? source->dataset() : nullptr)
        for (const rt::GridColumn& c : grid->columns())
            ds->setColumnLabel(c.field, QString(c.title).replace(u'|', u' ').simplified());
}

rt::GridColumn DetailColumn(const QString& field, const QString& title, int width, const codes::List* pick)
{
    rt::GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    if (pick) {
        for (const codes::Item& item : *pick)
            c.pickList.append({qlonglong(item.code), item.text});
    }
    return c;
}

QList<rt::GridColumn> RuledColumns(const QString& table, QList<rt::GridColumn> columns)
{
    using Kind = data::ColumnRule::Kind;
    for (rt::GridColumn& c : columns) {
        if (c.hasPickList())
            continue;
        const data::ColumnRule rule = data::columnRule(table, c.field);
        switch (rule.kind) {
        case Kind::Integer:
        case Kind::Year:
            c.kind = rt::CellKind::Integer;
            c.minimum = rule.minimum;
            c.maximum = rule.maximum;
            c.notAfter = rule.rangeEnd;
            c.notBefore = rule.rangeStart;
            if (rule.kind == Kind::Year)
                c.orderMessage = data::yearOrderMessage();
            break;
        case Kind::Date:
            c.kind = rt::CellKind::Date;
            break;
        case Kind::Text:
        case Kind::AsEntered:
            c.maxLength = rule.textLimit;
            break;
        default:
            break;
        }
    }
    return columns;
}
