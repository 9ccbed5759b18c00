#pragma once

#include "runtime/db/Dataset.h"
#include "runtime/widgets/grid/GridColumn.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QPointer>

#include <functional>
#include <optional>

namespace rt {

// A table model over the dataset of a data source, with a fixed column list.
// Dataset signals become model signals; while the data source is disabled the
// model ignores the dataset and resets when it is enabled again.
//
// Display text: the pick-list caption for a pick-list column (the stored text
// when no entry has the code), dd.mm.yyyy for a date column (of kind Date,
// or declared as a date), the value as text otherwise. An edit is checked by
// the column's kind (checkEdit): a date column is edited as it is shown and
// stores yyyy-mm-dd, a number column stores numbers within its range, a text
// column one line of at most its length; a refused edit leaves the cell as it
// was. Edits write through to the dataset: the dataset's current row moves to
// the edited row first, then the column is set (pick-list columns store the
// code).
//
// The vertical header shows the row indicator: "▶" on the current row, "✎"
// while it is being edited, "*" while it is a new row; other rows are blank.
// A change of the indicator is told by indicatorChanged(), not by
// headerDataChanged(): it comes with every move of the current row, and a
// header-data change makes a view lay out all its rows again.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    Dataset* dataset() const { return dataset_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int index) const { return columns_.at(index); }
    // Index of the column showing a field; -1 when none does.
    int columnOf(const QString& field) const;

    // A read-only model refuses every edit.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Background of a whole row; an invalid colour keeps the grid's own.
    using RowColorFunction = std::function<QColor(int row)>;
    void setRowColorFunction(RowColorFunction f);

    // The display text of a cell (what the grid shows and the find dialog searches).
    QString displayText(int row, int column) const;
    // First row, from startRow on and then wrapping around, whose display text
    // in the column (all columns when column is -1) contains text; -1 when none.
    int findText(const QString& text, int column, Qt::CaseSensitivity cs, int startRow) const;

    // True while rows are being inserted or removed or the model is reset:
    // current-index moves the view makes then are not the user's.
    bool isChangingRows() const { return inReset_ || inInsert_ || inRemove_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // What an edit of a cell gives: the value to store, or why it is refused
    // (a message for the user; the cell keeps its value).
    struct CellEdit {
        QVariant value;
        QString refusal;
    };
    CellEdit checkEdit(int row, int column, const QVariant& edited) const;
    bool isDateColumn(int column) const;

Q_SIGNALS:
    // The dataset's current row moved (or the model was reset); -1: no row.
    void currentRowChanged(int row);
    // The row indicator of rows first..last changed (their vertical header data).
    void indicatorChanged(int first, int last);

private:
    bool following() const;
    void attach();
    void detach();
    void resetAll();
    template <typename F> void ownReset(F&& body);
    void updateIndicator(int oldRow, int newRow);
    QVariant rawValue(int row, int column) const;
    CellEdit numberFromEdit(int row, int column, const QString& text) const;
    QVariant fieldValue(int row, const QString& field) const;

    QPointer<DataSource> source_;
    QPointer<Dataset> dataset_;
    QList<QMetaObject::Connection> connections_;
    QList<GridColumn> columns_;
    QList<int> fieldIndex_;  // dataset column of each grid column (-1: absent)
    QList<bool> dateColumn_; // the dataset column is declared as a date
    RowColorFunction rowColor_;
    mutable int colourRow_ = -1; // the row whose colour is kept in colour_
    mutable QColor colour_;
    int rows_ = 0;
    int indicatorRow_ = -1;
    bool readOnly_ = false;
    bool inReset_ = false;
    bool inInsert_ = false;
    bool inRemove_ = false;
};

} // namespace rt
