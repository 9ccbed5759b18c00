#include "runtime/widgets/controls/FieldLink.h"

#include "runtime/core/Error.h"
#include "runtime/db/Dataset.h"
#include "runtime/ui/ErrorDisplay.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

// Raises a counter for a scope, also when the scope is left by an exception.
class CountScope {
public:
    explicit CountScope(int& n) : n_(n) { ++n_; }
    ~CountScope() { --n_; }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;

private:
    int& n_;
};

bool identical(const QVariant& a, const QVariant& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (!a.isValid())
        return true;
    return storageClass(a) == storageClass(b) && a == b;
}

} // namespace

FieldLink::FieldLink(QWidget* control, std::function<void()> show)
    : QObject(control), control_(control), show_(std::move(show))
{
}

FieldLink* FieldLink::of(const QWidget* control)
{
    return control ? control->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FieldLink::bind(DataSource* source, const QString& field)
{
    field_ = field;
    setDataSource(source);
}

void FieldLink::setDataSource(DataSource* source)
{
    for (const auto& c : std::as_const(sourceConnections_))
        disconnect(c);
    sourceConnections_.clear();
    source_ = source;
    if (source) {
        sourceConnections_ << connect(source, &DataSource::datasetChanged, this, [this] {
            connectDataset();
            follow();
        });
        sourceConnections_ << connect(source, &DataSource::enabledChanged, this, [this](bool enabled) {
            if (enabled)
                follow();
        });
    }
    connectDataset();
    show();
}

void FieldLink::connectDataset()
{
    Dataset* ds = dataset();
    if (ds == connected_ && !datasetConnections_.isEmpty())
        return;
    for (const auto& c : std::as_const(datasetConnections_))
        disconnect(c);
    datasetConnections_.clear();
    connected_ = ds;
    if (!ds)
        return;
    datasetConnections_ << connect(ds, &Dataset::afterScroll, this, &FieldLink::follow);
    datasetConnections_ << connect(ds, &Dataset::reset, this, &FieldLink::follow);
    datasetConnections_ << connect(ds, &Dataset::stateChanged, this, &FieldLink::follow);
    datasetConnections_ << connect(ds, &Dataset::rowChanged, this, &FieldLink::onRowChanged);
    datasetConnections_ << connect(ds, &Dataset::rowRemoved, this, &FieldLink::follow);
}

Dataset* FieldLink::dataset() const
{
    return source_ ? source_->dataset() : nullptr;
}

bool FieldLink::isFollowing() const
{
    return source_ && source_->isEnabled();
}

bool FieldLink::hasRow() const
{
    const Dataset* ds = dataset();
    return ds && !field_.isEmpty() && ds->isOpen() && ds->currentRow() >= 0 && ds->columnIndex(field_) >= 0;
}

QVariant FieldLink::value() const
{
    return hasRow() ? dataset()->value(field_) : QVariant();
}

bool FieldLink::isBound() const
{
    return source_ && !field_.isEmpty();
}

void FieldLink::write(const QVariant& v)
{
    if (!isBound())
        return;
    Dataset* ds = dataset();
    if (!ds)
        throw Error(u"Поле «%1» не связано с набором данных"_s.arg(field_));
    if (hasRow() && identical(ds->value(field_), v))
        return;
    const bool was = writing_;
    writing_ = true;
    try {
        ds->setValue(field_, v);
    } catch (...) {
        writing_ = was;
        throw;
    }
    writing_ = was;
}

bool FieldLink::writeGuarded(const QVariant& v)
{
    if (guarded([&] { write(v); }, control_))
        return true;
    show();
    return false;
}

bool FieldLink::store(const QVariant& v, bool changed)
{
    if (isShowing() || !writeGuarded(v))
        return false;
    Q_EMIT valueEdited();
    if (changed)
        Q_EMIT valueChanged();
    return true;
}

void FieldLink::onRowChanged(int row)
{
    const Dataset* ds = dataset();
    if (ds && row == ds->currentRow())
        follow();
}

void FieldLink::follow()
{
    if (!isFollowing() || writing_)
        return;
    show();
}

void FieldLink::show()
{
    CountScope scope(showing_);
    show_();
}

void TextValue::shown(const QString& text)
{
    if (text == shown_)
        return;
    shown_ = text;
    Q_EMIT link_.valueChanged();
}

bool TextValue::write(const QString& typed)
{
    const QString text = cleanText(typed, lines_);
    if (!link_.store(text.isEmpty() && emptyIsNull_ ? QVariant() : QVariant(text)))
        return false;
    shown_ = text;
    return true;
}

void setBackgroundColor(QWidget* control, const QColor& color)
{
    QPalette pal = control->palette();
    pal.setColor(QPalette::Base,
                 color.isValid() ? color : QApplication::palette(control).color(QPalette::Base));
    control->setPalette(pal);
}

QColor backgroundColor(const QWidget* control)
{
    return control->palette().color(QPalette::Base);
}

} // namespace rt
