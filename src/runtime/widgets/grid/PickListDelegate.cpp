#include "runtime/widgets/grid/PickListDelegate.h"

#include "runtime/widgets/grid/DatasetModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace rt {

PickListDelegate::PickListDelegate(DatasetModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model)
{
}

bool PickListDelegate::isPickColumn(const QModelIndex& index) const
{
    return index.isValid() && index.model() == model_ && index.column() < model_->columns().size() &&
           model_->column(index.column()).hasPickList();
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (!isPickColumn(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setFrame(false);
    for (const PickItem& item : model_->column(index.column()).pickList)
        combo->addItem(item.caption, item.code);
    // A choice from the list is written at once.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
        auto* self = const_cast<PickListDelegate*>(this);
        Q_EMIT self->commitData(combo);
    });
    // The list drops down as soon as editing starts.
    QTimer::singleShot(0, combo, [combo] {
        if (combo->isVisible())
            combo->showPopup();
    });
    return combo;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isPickColumn(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString code = asText(index.data(Qt::EditRole));
    int found = -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (asText(combo->itemData(i)) == code) {
            found = i;
            break;
        }
    }
    combo->setCurrentIndex(found);
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isPickColumn(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentData(), Qt::EditRole);
}

void PickListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    if (!selected || !index.data(Qt::BackgroundRole).canConvert<QBrush>()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's own colour and normal text, then the frame.
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, plain, index);

    const auto* view = qobject_cast<const QTableView*>(option.widget);
    const bool wholeRows = view && view->selectionBehavior() == QAbstractItemView::SelectRows;
    bool leftEdge = true;
    bool rightEdge = true;
    if (wholeRows) {
        const QHeaderView* header = view->horizontalHeader();
        int firstShown = -1;
        int lastShown = -1;
        for (int visual = 0; visual < header->count(); ++visual) {
            if (header->isSectionHidden(header->logicalIndex(visual)))
                continue;
            if (firstShown < 0)
                firstShown = visual;
            lastShown = visual;
        }
        const int visual = header->visualIndex(index.column());
        leftEdge = visual == firstShown;
        rightEdge = visual == lastShown;
    }
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor frame = option.palette.color(group, QPalette::Highlight);
    constexpr int Width = 2;
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), Width), frame);
    painter->fillRect(QRect(r.left(), r.bottom() - Width + 1, r.width(), Width), frame);
    if (leftEdge)
        painter->fillRect(QRect(r.left(), r.top(), Width, r.height()), frame);
    if (rightEdge)
        painter->fillRect(QRect(r.right() - Width + 1, r.top(), Width, r.height()), frame);
    painter->restore();
}

} // namespace rt
