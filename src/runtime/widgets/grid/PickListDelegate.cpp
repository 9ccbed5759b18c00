#include "runtime/widgets/grid/PickListDelegate.h"

#include "runtime/widgets/grid/DatasetModel.h"

#include <QComboBox>
#include <QPointer>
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

} // namespace rt
