#pragma once

#include "runtime/widgets/grid/DatasetModel.h"
#include "runtime/widgets/grid/GridColumn.h"

#include <QTableView>

namespace rt {

class GridHeaderView;
class PickListDelegate;

// A data-aware grid over the dataset of a data source.
//
// The grid's current row and the dataset's current row follow each other.
// Column titles may have several levels ("A|B"). Clickable titles carry a sort
// marker: a click moves it to that column alone, first pointing down
// (descending), then flipping on each further click; sortMarkingChanged()
// tells the owner, who orders the dataset (the grid does not sort).
//
// Keys: Ctrl+F opens the find dialog, F3 finds the next match again,
// Ctrl+Delete deletes the current row after confirmation. An editable grid
// also takes Insert (new row), Down on the last row (new row), Esc (drop the
// pending row's changes) and Tab between cells; leaving the grid drops a new
// row that was left unchanged.
//
// A cell edit the model refuses keeps its editor open (PickListDelegate):
// while it is open with a refused text, the grid takes no key or click that
// would leave the cell, and the focus leaving the grid comes back to it.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);
    ~DBGrid() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    Dataset* dataset() const;
    DatasetModel* datasetModel() const { return model_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const;

    // Options.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    void setRowIndicator(bool on);
    bool hasRowIndicator() const;
    void setGridLines(bool on); // row and column lines
    void setNeverShowVerticalScrollBar(bool on);
    void setFitColumnsToWidth(bool on);
    // The narrowest the grid can be with every column at its fitted width and
    // a fill column at its minimum: below it the grid scrolls sideways.
    int fittedMinimumWidth() const;
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    // The question of the grid's own delete key (default "Delete record?").
    void setConfirmDeleteText(const QString& text) { confirmDeleteText_ = text; }
    void setGridFont(const QFont& font);
    void setTitleFont(const QFont& font);
    void setRowColorFunction(DatasetModel::RowColorFunction f);

    // Sort marker.
    int sortColumn() const;      // grid column carrying the marker, -1: none
    QString sortField() const;   // its field, empty when none
    bool sortDescending() const; // marker points down
    // Puts the marker on the column of field (empty: none) without signalling.
    void setSortMarker(const QString& field, bool descending);
    // What a click on a column's title does (also used by the header).
    void clickTitle(int column);

    // Find: makes the next matching row after the current one current
    // (wrapping round); false when no row matches.
    bool findNext(const QString& text, int column = -1, bool caseSensitive = false);
    // Shows the find dialog modally (through the dialog seam) and searches.
    void showFindDialog();
    // Asks "Delete record?" and deletes the current row on OK.
    void deleteCurrentWithConfirmation();
    // Ends the edit of the cell being edited, if any, writing what was typed;
    // an edit the model refuses is told and stays open (returns false).
    // Commands that post the grid's rows call it first.
    bool finishEditing();

    GridHeaderView* gridHeader() const { return header_; }

Q_SIGNALS:
    void sortMarkingChanged();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool editable() const;
    bool holdsRefusedEdit() const;
    void followDataset(int row);
    void scrollToCurrentLater();
    void applyWidths();
    void fitColumns();
    int fillColumn() const; // -1: none
    void onSectionResized(int logical, int oldSize, int newSize);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool owns(const QWidget* w) const;
    void stepPickValue(const QModelIndex& index);
    void appendRow();

    DatasetModel* model_;
    GridHeaderView* header_;
    PickListDelegate* delegate_;
    QMetaObject::Connection focusConnection_;
    QList<int> baseWidths_;
    QString lastFindText_;
    int lastFindColumn_ = -1;
    bool lastFindCase_ = false;
    bool readOnly_ = false;
    bool fit_ = false;
    bool fitting_ = false;
    bool syncing_ = false;
    bool scrollPending_ = false;
    bool confirmDelete_ = true;
    QString confirmDeleteText_ = QStringLiteral("Delete record?");
};

} // namespace rt
