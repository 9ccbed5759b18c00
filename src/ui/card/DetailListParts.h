#pragma once

#include "data/CodeLists.h"
#include "runtime/widgets/grid/GridColumn.h"

#include <QString>

#include <initializer_list>

class QGroupBox;
class QHBoxLayout;
class QIcon;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace rt {
class DataSource;
class DBGrid;
} // namespace rt

// What the card's detail lists share: the row of three flat picture buttons
// above a list (new row, delete row, save changes; the same three pictures
// for every list), the options of their grids and their columns.

struct DetailButtons {
    QToolButton* add = nullptr;
    QToolButton* remove = nullptr;
    QToolButton* apply = nullptr;
    QHBoxLayout* row = nullptr; // the three, left to right, then a stretch
};

struct DetailButtonSpec {
    const char* name;
    QString hint;
};

// Creates the three buttons in parent; each hint is the button's tooltip and
// its accessible name (the buttons carry no text).
DetailButtons MakeDetailButtons(QWidget* parent, const DetailButtonSpec& add, const DetailButtonSpec& remove,
                                const DetailButtonSpec& apply);

// Lays out a list's group box: the buttons' row above the grid, which takes
// the height left. Returns the layout, for what the group holds below the grid.
QVBoxLayout* LayOutDetailGroup(QGroupBox* group, const DetailButtons& buttons, rt::DBGrid* grid);

// The pictures, drawn in code.
QIcon NewRowIcon();
QIcon DeleteRowIcon();
QIcon SaveRowIcon();

// An editable detail grid: title, column and row lines, Tab between cells, a
// question before its own delete key removes a row, a new row left unchanged
// dropped when the focus leaves; the row indicator as asked; the columns
// fitted to the list's width in proportion to their widths.
void SetUpDetailGrid(rt::DBGrid* grid, const QString& accessibleName, bool rowIndicator);

// A register that cannot be written: a control only displays (readOnly), or
// edits again. Grids lose their cell editors and the keys that add and delete
// rows; texts, numbers and dates their typing but not their text to read and
// copy; any other control (a list, a check box, a button) is turned off.
void ShowControlReadOnly(QWidget* control, bool readOnly);
// The same for each of a list's grids, edits and buttons.
void ShowDetailReadOnly(std::initializer_list<QWidget*> controls, bool readOnly);

// A column of a detail grid; with a code list, it shows the list's texts and
// stores its codes.
// Binds a detail grid to its list's data source; a message about one of
// its rows (another program changed it) names the columns by their titles.
void BindDetailGrid(rt::DBGrid* grid, rt::DataSource* source);

rt::GridColumn DetailColumn(const QString& field, const QString& title, int width,
                            const codes::List* pick = nullptr);

// The columns of a detail grid over a table, each taking what its column of
// the table takes (data::columnRule): numbers within their range, years in
// order with the other end of their range, dates, texts of their length.
QList<rt::GridColumn> RuledColumns(const QString& table, QList<rt::GridColumn> columns);
