#include "runtime/widgets/grid/DatasetModel.h"

#include "runtime/ui/ErrorDisplay.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/TextInput.h"

#include <QBrush>
#include <QDate>
#include <QLocale>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace rt {

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent) {}

// A reset the model makes itself (new columns, new source, source enabled).
template <typename F> void DatasetModel::ownReset(F&& body)
{
    inReset_ = true;
    beginResetModel();
    body();
    endResetModel();
    inReset_ = false;
    Q_EMIT currentRowChanged(indicatorRow_);
}

DatasetModel::~DatasetModel()
{
    detach();
}

void DatasetModel::setDataSource(DataSource* source)
{
    if (source == source_)
        return;
    ownReset([&] {
        detach();
        source_ = source;
        attach();
    });
}

void DatasetModel::setColumns(const QList<GridColumn>& columns)
{
    ownReset([&] {
        columns_ = columns;
        resetAll();
    });
}

int DatasetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_.at(i).field == field)
            return i;
    }
    return -1;
}

void DatasetModel::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

void DatasetModel::setRowColorFunction(RowColorFunction f)
{
    rowColor_ = std::move(f);
    colourRow_ = -1;
    if (rows_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1), {Qt::BackgroundRole});
}

bool DatasetModel::following() const
{
    return dataset_ && source_ && source_->isEnabled();
}

// Connects to the source's dataset; the caller brackets this with a reset.
void DatasetModel::attach()
{
    if (!source_) {
        resetAll();
        return;
    }
    connections_.append(connect(source_, &DataSource::datasetChanged, this, [this] {
        ownReset([this] {
            detach();
            attach();
        });
    }));
    connections_.append(connect(source_, &DataSource::enabledChanged, this, [this](bool enabled) {
        if (!enabled)
            return; // frozen: the rows shown stay until the source is enabled again
        ownReset([this] { resetAll(); });
    }));
    connections_.append(connect(source_, &QObject::destroyed, this, [this] {
        ownReset([this] {
            detach();
            resetAll();
        });
    }));
    dataset_ = source_->dataset();
    resetAll();
    if (!dataset_)
        return;
    Dataset* ds = dataset_;
    connections_.append(connect(ds, &Dataset::aboutToReset, this, [this] {
        if (!following() || inReset_)
            return;
        inReset_ = true;
        beginResetModel();
    }));
    connections_.append(connect(ds, &Dataset::reset, this, [this] {
        if (!following())
            return;
        if (!inReset_)
            beginResetModel();
        inReset_ = true;
        resetAll();
        endResetModel();
        inReset_ = false;
        Q_EMIT currentRowChanged(indicatorRow_);
    }));
    connections_.append(connect(ds, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        if (!following() || inReset_)
            return;
        inInsert_ = true;
        beginInsertRows({}, row, row);
    }));
    connections_.append(connect(ds, &Dataset::rowInserted, this, [this](int) {
        if (!inInsert_)
            return;
        ++rows_;
        colourRow_ = -1;
        endInsertRows();
        inInsert_ = false;
    }));
    connections_.append(connect(ds, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        if (!following() || inReset_ || row < 0 || row >= rows_)
            return;
        inRemove_ = true;
        beginRemoveRows({}, row, row);
    }));
    connections_.append(connect(ds, &Dataset::rowRemoved, this, [this](int) {
        if (!inRemove_)
            return;
        --rows_;
        colourRow_ = -1;
        if (indicatorRow_ >= rows_)
            indicatorRow_ = -1;
        endRemoveRows();
        inRemove_ = false;
    }));
    connections_.append(connect(ds, &Dataset::rowChanged, this, [this](int row) {
        colourRow_ = -1;
        if (!following() || inReset_ || row < 0 || row >= rows_ || columns_.isEmpty())
            return;
        Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    }));
    connections_.append(connect(ds, &Dataset::afterScroll, this, [this] {
        if (!following() || inReset_)
            return;
        const int row = dataset_->currentRow() < rows_ ? dataset_->currentRow() : -1;
        updateIndicator(indicatorRow_, row);
        Q_EMIT currentRowChanged(row);
    }));
    connections_.append(connect(ds, &Dataset::stateChanged, this, [this](DatasetState) {
        if (!following() || inReset_)
            return;
        updateIndicator(indicatorRow_, indicatorRow_);
    }));
    connections_.append(connect(ds, &QObject::destroyed, this, [this] {
        ownReset([this] {
            detach();
            resetAll();
        });
    }));
}

void DatasetModel::detach()
{
    for (const QMetaObject::Connection& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    dataset_ = nullptr;
    inInsert_ = inRemove_ = false;
}

// Takes the row count, the field positions and the current row from the
// dataset anew (inside a model reset).
void DatasetModel::resetAll()
{
    colourRow_ = -1;
    fieldIndex_.clear();
    dateColumn_.clear();
    Dataset* ds = dataset_;
    const bool open = ds && ds->isOpen();
    for (const GridColumn& c : std::as_const(columns_)) {
        const int field = open ? ds->columnIndex(c.field) : -1;
        fieldIndex_.append(field);
        dateColumn_.append(field >= 0 && ds->columnDeclType(field).startsWith(u"DATE", Qt::CaseInsensitive));
    }
    rows_ = open ? ds->recordCount() : 0;
    indicatorRow_ = open && ds->currentRow() < rows_ ? ds->currentRow() : -1;
}

void DatasetModel::updateIndicator(int oldRow, int newRow)
{
    indicatorRow_ = newRow;
    if (oldRow >= 0 && oldRow < rows_ && oldRow != newRow)
        Q_EMIT indicatorChanged(oldRow, oldRow);
    if (newRow >= 0 && newRow < rows_)
        Q_EMIT indicatorChanged(newRow, newRow);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DatasetModel::rawValue(int row, int column) const
{
    if (!dataset_ || row < 0 || row >= dataset_->recordCount() || column < 0 || column >= fieldIndex_.size())
        return {};
    const int field = fieldIndex_.at(column);
    return field < 0 ? QVariant() : dataset_->value(row, field);
}

QString DatasetModel::displayText(int row, int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    const QVariant v = rawValue(row, column);
    const GridColumn& c = columns_.at(column);
    if (c.hasPickList() && v.isValid()) {
        const QString text = asText(v);
        for (const PickItem& item : c.pickList) {
            if (asText(item.code) == text)
                return item.caption;
        }
    }
    // A column declared as a date holds yyyy-mm-dd text; it reads as a date.
    if (isDateColumn(column) && storageClass(v) == StorageClass::Text) {
        const QDate d = QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
        if (d.isValid())
            return d.toString(u"dd.MM.yyyy"_s);
    }
    return asText(v);
}

int DatasetModel::findText(const QString& text, int column, Qt::CaseSensitivity cs, int startRow) const
{
    if (rows_ == 0 || text.isEmpty())
        return -1;
    const int start = std::clamp(startRow, 0, rows_ - 1);
    for (int k = 0; k < rows_; ++k) {
        const int row = (start + k) % rows_;
        for (int c = 0; c < columns_.size(); ++c) {
            if (column >= 0 && c != column)
                continue;
            if (displayText(row, c).contains(text, cs))
                return row;
        }
    }
    return -1;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_.size())
        return {};
    const GridColumn& c = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        // Pick-list columns edit the code; date columns the date as shown;
        // others the text.
        if (c.hasPickList())
            return rawValue(index.row(), index.column());
        if (isDateColumn(index.column()))
            return displayText(index.row(), index.column());
        return asText(rawValue(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    case Qt::BackgroundRole:
        if (rowColor_) {
            // Asked once for each cell: the row's colour is kept until the
            // next row is asked for or the rows change.
            if (colourRow_ != index.row()) {
                colour_ = rowColor_(index.row());
                colourRow_ = index.row();
            }
            if (colour_.isValid())
                return QBrush(colour_);
        }
        return {};
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columns_.size())
            return {};
        if (role == Qt::DisplayRole)
            return columns_.at(section).title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    if (section < 0 || section >= rows_)
        return {};
    if (role == Qt::DisplayRole) {
        if (section != indicatorRow_ || !dataset_)
            return QString();
        switch (dataset_->state()) {
        case DatasetState::Insert:
            return u"*"_s;
        case DatasetState::Edit:
            return u"\u270E"_s;
        default:
            return u"\u25B6"_s;
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (!readOnly_ && index.column() < columns_.size() && !columns_.at(index.column()).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::isDateColumn(int column) const
{
    return column >= 0 && column < columns_.size() &&
           (columns_.at(column).kind == CellKind::Date ||
            (column < dateColumn_.size() && dateColumn_.at(column)));
}

QVariant DatasetModel::fieldValue(int row, const QString& field) const
{
    const int index = dataset_ && !field.isEmpty() ? dataset_->columnIndex(field) : -1;
    return index >= 0 && row >= 0 && row < dataset_->recordCount() ? dataset_->value(row, index) : QVariant();
}

namespace {

QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

// "Введите целое число от 0 до 99." and the like.
QString rangeMessage(const GridColumn& c)
{
    QString range;
    if (c.minimum && c.maximum)
        range = u" от %1 до %2"_s.arg(numberText(*c.minimum), numberText(*c.maximum));
    else if (c.minimum)
        range = u" не меньше %1"_s.arg(numberText(*c.minimum));
    else if (c.maximum)
        range = u" не больше %1"_s.arg(numberText(*c.maximum));
    return (c.kind == CellKind::Integer ? u"Введите целое число"_s : u"Введите число"_s) + range + u'.';
}

} // namespace

// A number typed into a number column: digits (with one "." or "," in a real
// column) within the column's range, and in order with the row's other end
// of its range.
DatasetModel::CellEdit DatasetModel::numberFromEdit(int row, int column, const QString& text) const
{
    const GridColumn& c = columns_.at(column);
    QString t = text;
    t.replace(u',', u'.');
    bool ok = false;
    QVariant value;
    double d = 0;
    if (c.kind == CellKind::Integer) {
        const qlonglong n = QLocale::c().toLongLong(t, &ok);
        value = n;
        d = double(n);
    } else {
        d = QLocale::c().toDouble(t, &ok);
        ok = ok && std::isfinite(d);
        value = d;
    }
    if (!ok || (c.minimum && d < *c.minimum) || (c.maximum && d > *c.maximum))
        return {{}, rangeMessage(c)};
    const auto order = [&](const QString& field, bool thisIsLower) -> QString {
        const QVariant other = fieldValue(row, field);
        const StorageClass k = storageClass(other);
        if (k != StorageClass::Integer && k != StorageClass::Real)
            return {};
        const double o = other.toDouble();
        if (thisIsLower ? d <= o : d >= o)
            return {};
        const QString mine =
            c.kind == CellKind::Integer ? QString::number(value.toLongLong()) : numberText(d);
        const QString theirs = asText(other);
        return thisIsLower ? c.orderMessage.arg(mine, theirs) : c.orderMessage.arg(theirs, mine);
    };
    for (const QString& refusal : {order(c.notAfter, true), order(c.notBefore, false)})
        if (!refusal.isEmpty())
            return {{}, refusal};
    return {value, {}};
}

// Turns what an editor gives back into the value stored: an empty text is
// NULL; a date column stores its date as yyyy-mm-dd (and refuses text that is
// no date); a number column its number; a text column one line of at most
// its length, a whole number written plainly as a number, and a decimal
// number as one in a column that holds one already; other text as typed.
DatasetModel::CellEdit DatasetModel::checkEdit(int row, int column, const QVariant& edited) const
{
    if (column < 0 || column >= columns_.size())
        return {{}, {}};
    const GridColumn& c = columns_.at(column);
    if (c.hasPickList() || (edited.typeId() != QMetaType::QString && !c.isNumber()))
        return {edited, {}};
    const QString text =
        c.kind == CellKind::Text ? cleanText(asText(edited), TextLines::One) : asText(edited);
    if (text.trimmed().isEmpty())
        return {QVariant(), {}};
    if (isDateColumn(column)) {
        const QDate d = DBDateEdit::fromTyped(text);
        if (!d.isValid())
            return {{}, DBDateEdit::invalidDateMessage(text)};
        return {QVariant(d.toString(u"yyyy-MM-dd"_s)), {}};
    }
    if (c.isNumber())
        return numberFromEdit(row, column, text.trimmed());
    const QString kept = c.maxLength > 0 ? text.left(c.maxLength) : text;
    bool ok = false;
    const qlonglong n = kept.toLongLong(&ok);
    if (ok && QString::number(n) == kept)
        return {n, {}};
    if (storageClass(rawValue(row, column)) == StorageClass::Real) {
        const double d = kept.toDouble(&ok);
        if (ok)
            return {d, {}};
    }
    return {kept, {}};
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !following())
        return false;
    const int column = index.column();
    const int field = column < fieldIndex_.size() ? fieldIndex_.at(column) : -1;
    if (field < 0)
        return false;
    bool written = false;
    guarded([&] {
        Dataset* ds = dataset_;
        if (ds->currentRow() != index.row())
            ds->moveTo(index.row());
        if (ds->currentRow() != index.row())
            return; // the row went away while moving (a dropped new row)
        const QVariant original = ds->value(field);
        const CellEdit edit = checkEdit(index.row(), column, value);
        if (!edit.refusal.isEmpty())
            return; // refused: the cell keeps its value
        const QVariant& stored = edit.value;
        if (stored == original && stored.typeId() == original.typeId())
            return; // unchanged: the row stays as it is
        ds->setValue(field, stored);
        written = true;
    });
    return written;
}

} // namespace rt
