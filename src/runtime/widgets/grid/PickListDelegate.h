#pragma once

#include <QStyledItemDelegate>

namespace rt {

class DatasetModel;

// Cell painter and editor of DBGrid. Pick-list columns edit with a drop-down
// of the captions that opens as soon as editing starts and stores the chosen
// code; other columns use a line edit.
//
// A cell with a background of its own (a coloured row) keeps it when it is
// selected: the text stays in the normal text colour and the selection shows
// as a frame in the highlight colour around the selected cells (around the
// whole row when rows are selected). Other cells show the usual highlight.
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    PickListDelegate(DatasetModel* model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool isPickColumn(const QModelIndex& index) const;
    DatasetModel* model_;
};

} // namespace rt
