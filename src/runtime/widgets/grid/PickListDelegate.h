#pragma once

#include <QStyledItemDelegate>

namespace rt {

class DatasetModel;

// Cell editor of DBGrid. Pick-list columns edit with a drop-down of the
// captions that opens as soon as editing starts and stores the chosen code;
// other columns use a line edit.
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PickListDelegate(DatasetModel* model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool isPickColumn(const QModelIndex& index) const;
    DatasetModel* model_;
};

} // namespace rt
