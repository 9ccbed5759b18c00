#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;

namespace rt {

class DatasetModel;

// Cell painter and editor of DBGrid. Pick-list columns edit with a drop-down
// of the captions that opens as soon as editing starts and stores the chosen
// code; other columns use a line edit that takes what the column's kind
// takes: digits (and a decimal separator) in a number column, one line of at
// most the column's length in a text column (LineInput).
//
// An edit the model refuses (DatasetModel::checkEdit: an impossible date, a
// number out of range) is not written and the editor stays open: Enter and
// Tab show the refusal ("Внимание") and keep it; the focus leaving it shows
// the refusal and comes back. Esc drops the edit.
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

    // The open line editor (null when none) and why its text would be
    // refused (empty when it would be written).
    QLineEdit* openEditor() const { return editor_; }
    QString refusal() const;
    // Shows the refusal of the open editor's text; false when there was one.
    bool tellRefusal() const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool isPickColumn(const QModelIndex& index) const;
    QLineEdit* createLineEditor(QWidget* parent, const QModelIndex& index) const;
    void holdLater() const;

    DatasetModel* model_;
    mutable QPointer<QLineEdit> editor_;
    mutable QPersistentModelIndex editing_;
};

} // namespace rt
