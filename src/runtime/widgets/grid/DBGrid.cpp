#include "runtime/widgets/grid/DBGrid.h"

#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/widgets/grid/GridFindDialog.h"
#include "runtime/widgets/grid/GridHeaderView.h"
#include "runtime/widgets/grid/PickListDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace rt {

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), model_(new DatasetModel(this)), header_(new GridHeaderView(this)),
      delegate_(new PickListDelegate(model_, this))
{
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setFrameShadow(QFrame::Plain); // flat look
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    rows->setFixedWidth(16);
    rows->setSectionsClickable(true);

    connect(model_, &DatasetModel::currentRowChanged, this, [this](int row) { followDataset(row); });
    // Only the indicator cells repaint; the rows keep their layout.
    connect(model_, &DatasetModel::indicatorChanged, rows,
            [rows](int first, int last) { rows->headerDataChanged(Qt::Vertical, first, last); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        updateGeometries();
    });
    connect(header_, &QHeaderView::sectionResized, this, &DBGrid::onSectionResized);
    connect(header_, &GridHeaderView::titleClicked, this,
            [this](int column) { guarded([&] { clickTitle(column); }, this); });
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &DBGrid::onFocusChanged);
}

// Focus moves while the child widgets are destroyed: stop listening first.
DBGrid::~DBGrid()
{
    disconnect(focusConnection_);
}

void DBGrid::setDataSource(DataSource* source)
{
    model_->setDataSource(source);
}

DataSource* DBGrid::dataSource() const
{
    return model_->dataSource();
}

Dataset* DBGrid::dataset() const
{
    return model_->dataset();
}

void DBGrid::setColumns(const QList<GridColumn>& columns)
{
    baseWidths_.clear();
    for (const GridColumn& c : columns)
        baseWidths_.append(c.clampWidth(c.width));
    header_->setSortMarker(-1, true);
    model_->setColumns(columns);
}

const QList<GridColumn>& DBGrid::columns() const
{
    return model_->columns();
}

void DBGrid::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    model_->setReadOnly(readOnly);
    setSelectionBehavior(readOnly ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void DBGrid::setRowIndicator(bool on)
{
    verticalHeader()->setVisible(on);
}

bool DBGrid::hasRowIndicator() const
{
    return !verticalHeader()->isHidden();
}

void DBGrid::setGridLines(bool on)
{
    setShowGrid(on);
}

void DBGrid::setNeverShowVerticalScrollBar(bool on)
{
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void DBGrid::setFitColumnsToWidth(bool on)
{
    fit_ = on;
    if (fit_)
        fitColumns();
}

void DBGrid::setGridFont(const QFont& font)
{
    const QFont title = header_->font();
    const bool titleSet = header_->testAttribute(Qt::WA_SetFont);
    setFont(font);
    if (titleSet)
        header_->setFont(title);
}

void DBGrid::setTitleFont(const QFont& font)
{
    header_->setFont(font);
    updateGeometries();
}

void DBGrid::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QTableView::changeEvent(event);
}

void DBGrid::setRowColorFunction(DatasetModel::RowColorFunction f)
{
    model_->setRowColorFunction(std::move(f));
}

bool DBGrid::editable() const
{
    return !readOnly_ && dataset() && dataset()->isOpen() && dataSource()->isEnabled();
}

// ---- widths ----------------------------------------------------------------

void DBGrid::applyWidths()
{
    if (fit_) {
        fitColumns();
        return;
    }
    fitting_ = true;
    for (int i = 0; i < baseWidths_.size() && i < model_->columnCount(); ++i)
        header_->resizeSection(i, baseWidths_.at(i));
    fitting_ = false;
}

int DBGrid::fillColumn() const
{
    const int n = std::min(int(baseWidths_.size()), model_->columnCount());
    for (int i = 0; i < n; ++i)
        if (columns().at(i).fill)
            return i;
    return -1;
}

int DBGrid::fittedMinimumWidth() const
{
    const int n = std::min(int(baseWidths_.size()), model_->columnCount());
    const int fill = fillColumn();
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += i == fill ? columns().at(i).clampWidth(columns().at(i).minWidth)
                         : columns().at(i).clampWidth(baseWidths_.at(i));
    const int indicator = verticalHeader()->isHidden() ? 0 : verticalHeader()->sizeHint().width();
    const int scrollBar =
        verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : verticalScrollBar()->sizeHint().width();
    return sum + indicator + scrollBar + 2 * frameWidth();
}

// With a fill column, the others keep their base widths and the fill column
// takes the rest. Otherwise the columns are scaled to the viewport's width in
// proportion to their base widths; a column that hits its minimum or maximum
// keeps that and the rest share what is left.
void DBGrid::fitColumns()
{
    const int n = std::min(int(baseWidths_.size()), model_->columnCount());
    if (n == 0)
        return;
    const int available = viewport()->width();
    if (available <= 0)
        return;
    if (const int fill = fillColumn(); fill >= 0) {
        int others = 0;
        for (int i = 0; i < n; ++i)
            if (i != fill)
                others += columns().at(i).clampWidth(baseWidths_.at(i));
        fitting_ = true;
        for (int i = 0; i < n; ++i)
            header_->resizeSection(i, i == fill ? columns().at(i).clampWidth(available - others)
                                                : columns().at(i).clampWidth(baseWidths_.at(i)));
        fitting_ = false;
        return;
    }
    QList<int> widths(n, 0);
    QList<bool> fixed(n, false);
    for (int pass = 0; pass <= n; ++pass) {
        int fixedSum = 0;
        double freeBase = 0;
        for (int i = 0; i < n; ++i) {
            if (fixed.at(i))
                fixedSum += widths.at(i);
            else
                freeBase += std::max(1, baseWidths_.at(i));
        }
        if (freeBase <= 0)
            break;
        const double scale = std::max(0, available - fixedSum) / freeBase;
        bool clamped = false;
        for (int i = 0; i < n; ++i) {
            if (fixed.at(i))
                continue;
            const int want = int(std::max(1, baseWidths_.at(i)) * scale);
            const int got = columns().at(i).clampWidth(want);
            widths[i] = got;
            if (got != want) {
                fixed[i] = true;
                clamped = true;
            }
        }
        if (!clamped)
            break;
    }
    // Rounding leftovers go to the last column that can take them.
    int total = 0;
    for (int w : std::as_const(widths))
        total += w;
    for (int i = n - 1; i >= 0 && total != available; --i) {
        const int w = columns().at(i).clampWidth(widths.at(i) + available - total);
        total += w - widths.at(i);
        widths[i] = w;
    }
    fitting_ = true;
    for (int i = 0; i < n; ++i)
        header_->resizeSection(i, widths.at(i));
    fitting_ = false;
}

void DBGrid::onSectionResized(int logical, int, int newSize)
{
    if (fitting_ || logical < 0 || logical >= columns().size())
        return;
    const int clamped = columns().at(logical).clampWidth(newSize);
    if (clamped != newSize) {
        header_->resizeSection(logical, clamped);
        return;
    }
    if (logical < baseWidths_.size())
        baseWidths_[logical] = newSize;
    // Another column resized by the user: the fill column takes up the difference.
    if (fit_ && fillColumn() >= 0 && logical != fillColumn())
        fitColumns();
}

bool DBGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize && fit_)
        fitColumns();
    return QTableView::viewportEvent(event);
}

// ---- current row -----------------------------------------------------------

// The current index follows at once; a shown grid scrolls to it once the
// moves are over (on the next pass of the event loop, before anything is
// painted), so a walk over many rows does not scroll the picture row by row.
void DBGrid::followDataset(int row)
{
    const bool was = syncing_;
    syncing_ = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (currentIndex().row() != row) {
        const int column = std::max(0, currentIndex().column());
        const bool deferScroll = hasAutoScroll() && isVisible();
        if (deferScroll)
            setAutoScroll(false);
        setCurrentIndex(model_->index(row, std::min(column, model_->columnCount() - 1)));
        if (deferScroll) {
            setAutoScroll(true);
            scrollToCurrentLater();
        }
    }
    syncing_ = was;
}

void DBGrid::scrollToCurrentLater()
{
    if (scrollPending_)
        return;
    scrollPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollPending_ = false;
            if (currentIndex().isValid())
                scrollTo(currentIndex());
        },
        Qt::QueuedConnection);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moves the view makes itself while rows come and go are not the user's;
    // the dataset reports where its current row ends up.
    if (syncing_ || model_->isChangingRows() || !current.isValid() || !dataset() ||
        !dataSource()->isEnabled())
        return;
    Dataset* ds = dataset();
    if (ds->currentRow() == current.row())
        return;
    guarded([&] { ds->moveTo(current.row()); }, this);
    // A refused move (a pending row the database would not store) keeps the
    // dataset where it was: show that row again.
    if (dataset() && dataset()->currentRow() != currentIndex().row())
        followDataset(dataset()->currentRow());
}

// ---- sort marker -----------------------------------------------------------

int DBGrid::sortColumn() const
{
    return header_->markerSection();
}

QString DBGrid::sortField() const
{
    const int c = sortColumn();
    return c >= 0 && c < columns().size() ? columns().at(c).field : QString();
}

bool DBGrid::sortDescending() const
{
    return header_->markerDescending();
}

void DBGrid::setSortMarker(const QString& field, bool descending)
{
    header_->setSortMarker(field.isEmpty() ? -1 : model_->columnOf(field), descending);
}

void DBGrid::clickTitle(int column)
{
    if (column < 0 || column >= columns().size() || !columns().at(column).titleClickable)
        return;
    const bool descending = column == header_->markerSection() ? !header_->markerDescending() : true;
    header_->setSortMarker(column, descending);
    Q_EMIT sortMarkingChanged();
}

// ---- find ------------------------------------------------------------------

bool DBGrid::findNext(const QString& text, int column, bool caseSensitive)
{
    lastFindText_ = text;
    lastFindColumn_ = column;
    lastFindCase_ = caseSensitive;
    Dataset* ds = dataset();
    if (!ds || !ds->isOpen())
        return false;
    const int start = ds->currentRow() + 1 >= model_->rowCount() ? 0 : ds->currentRow() + 1;
    const int row =
        model_->findText(text, column, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive, start);
    if (row < 0)
        return false;
    ds->moveTo(row);
    if (column >= 0)
        setCurrentIndex(model_->index(ds->currentRow(), column));
    return ds->currentRow() == row;
}

void DBGrid::showFindDialog()
{
    QStringList titles;
    for (const GridColumn& c : columns())
        titles.append(c.title);
    GridFindDialog dialog(titles, this);
    dialog.setText(lastFindText_);
    dialog.setColumn(lastFindColumn_);
    dialog.setCaseSensitive(lastFindCase_);
    if (Dialogs::execModal(&dialog) != QDialog::Accepted)
        return;
    if (!findNext(dialog.text(), dialog.column(), dialog.caseSensitive()))
        QApplication::beep();
}

// ---- editing keys ----------------------------------------------------------

void DBGrid::deleteCurrentWithConfirmation()
{
    Dataset* ds = dataset();
    if (!ds || !ds->isOpen() || ds->currentRow() < 0)
        return;
    if (confirmDelete_ &&
        Dialogs::message(this, Dialogs::applicationTitle(), confirmDeleteText_, MsgIcon::Question,
                         MsgButton::Ok | MsgButton::Cancel) != MsgButton::Ok)
        return;
    ds->deleteRecord();
}

bool DBGrid::holdsRefusedEdit() const
{
    return state() == EditingState && delegate_->openEditor() && !delegate_->refusal().isEmpty();
}

bool DBGrid::finishEditing()
{
    QLineEdit* editor = delegate_->openEditor();
    if (state() != EditingState || !editor)
        return true;
    if (!delegate_->tellRefusal()) {
        editor->setFocus();
        return false;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void DBGrid::appendRow()
{
    Dataset* ds = dataset();
    ds->append();
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    // Keys the editor of a refused edit leaves to the grid (moving to
    // another row, a new row, deleting) wait until it is corrected.
    if (holdsRefusedEdit()) {
        guarded([this] { delegate_->tellRefusal(); }, this);
        event->accept();
        return;
    }
    bool handled = false;
    guarded(
        [&] {
            const auto mods = event->modifiers() & ~Qt::KeypadModifier;
            const int key = event->key();
            if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
                handled = true;
                deleteCurrentWithConfirmation();
            } else if (key == Qt::Key_F && mods == Qt::ControlModifier) {
                handled = true;
                showFindDialog();
            } else if (key == Qt::Key_F3 && mods == Qt::NoModifier) {
                handled = true;
                if (lastFindText_.isEmpty())
                    showFindDialog();
                else if (!findNext(lastFindText_, lastFindColumn_, lastFindCase_))
                    QApplication::beep();
            } else if (editable() && mods == Qt::NoModifier) {
                Dataset* ds = dataset();
                if (key == Qt::Key_Insert) {
                    handled = true;
                    appendRow();
                } else if (key == Qt::Key_Down && ds->currentRow() == ds->recordCount() - 1) {
                    handled = true;
                    // A new row left unchanged stays the only new row.
                    if (!(ds->state() == DatasetState::Insert && !ds->isModified()))
                        appendRow();
                } else if (key == Qt::Key_Escape && ds->isEditing()) {
                    handled = true;
                    ds->cancel();
                }
            }
        },
        this);
    if (handled)
        event->accept();
    else
        QTableView::keyPressEvent(event);
}

void DBGrid::stepPickValue(const QModelIndex& index)
{
    const QList<PickItem>& list = columns().at(index.column()).pickList;
    const QString code = asText(index.data(Qt::EditRole));
    int next = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (asText(list.at(i).code) == code) {
            next = (i + 1) % int(list.size());
            break;
        }
    }
    model_->setData(index, list.at(next).code, Qt::EditRole);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    // A click elsewhere in the grid leaves a refused edit where it is (the
    // editor has told the user and takes the focus back).
    if (holdsRefusedEdit()) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (holdsRefusedEdit()) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && editable() && (model_->flags(index) & Qt::ItemIsEditable) &&
        columns().at(index.column()).hasPickList()) {
        // A double click on a pick-list cell steps to the next entry.
        guarded([&] { stepPickValue(index); }, this);
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// ---- leaving the grid ------------------------------------------------------

// The grid, its editors and their pop-ups (which are windows of their own).
bool DBGrid::owns(const QWidget* w) const
{
    for (; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

void DBGrid::onFocusChanged(QWidget* old, QWidget* now)
{
    // The focus leaving a refused edit comes back to it.
    if (!now || !owns(old) || owns(now) || holdsRefusedEdit())
        return;
    guarded(
        [&] {
            // Only a grid that can start rows drops one left unchanged; a
            // read-only list leaves rows others started (a window opened on
            // a new row takes the focus from it) alone.
            Dataset* ds = dataset();
            if (ds && editable() && ds->state() == DatasetState::Insert && !ds->isModified())
                ds->cancel();
        },
        this);
}

} // namespace rt
