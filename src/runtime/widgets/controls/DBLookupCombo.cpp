#include "runtime/widgets/controls/DBLookupCombo.h"

#include "runtime/db/Dataset.h"

namespace rt {

namespace {

bool asNumber(const QVariant& v, double* out)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        *out = v.toDouble();
        return true;
    case QMetaType::QString: {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

bool sameKey(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return false;
    double x = 0;
    double y = 0;
    if (asNumber(a, &x) && asNumber(b, &y))
        return x == y;
    return asText(a) == asText(b);
}

DBLookupCombo::DBLookupCombo(QWidget* parent) : DataControl(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DBLookupCombo::userChose);
}

DBLookupCombo::~DBLookupCombo() = default;

void DBLookupCombo::setList(DataSource* list, const QString& keyField, const QString& displayField)
{
    if (list_)
        disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    displayField_ = displayField;
    if (list) {
        connect(list, &DataSource::datasetChanged, this, [this] {
            connectList();
            reloadList();
        });
        connect(list, &DataSource::enabledChanged, this, [this](bool enabled) {
            if (enabled)
                reloadList();
        });
    }
    connectList();
    reloadList();
}

void DBLookupCombo::connectList()
{
    for (const auto& c : std::as_const(listConnections_))
        disconnect(c);
    listConnections_.clear();
    listConnected_ = list_ ? list_->dataset() : nullptr;
    Dataset* ds = listConnected_;
    if (!ds)
        return;
    const auto follow = [this] {
        if (list_ && list_->isEnabled())
            reloadList();
    };
    listConnections_ << connect(ds, &Dataset::reset, this, follow);
    listConnections_ << connect(ds, &Dataset::rowInserted, this, follow);
    listConnections_ << connect(ds, &Dataset::rowRemoved, this, follow);
    listConnections_ << connect(ds, &Dataset::rowChanged, this, follow);
}

void DBLookupCombo::reloadList()
{
    ++filling_;
    keys_.clear();
    clear();
    const Dataset* ds = listConnected_;
    if (ds && ds->isOpen()) {
        const int key = ds->columnIndex(keyField_);
        const int display = ds->columnIndex(displayField_);
        if (key >= 0 && display >= 0) {
            for (int row = 0; row < ds->recordCount(); ++row) {
                keys_ << ds->value(row, key);
                addItem(asText(ds->value(row, display)));
            }
        }
    }
    setCurrentIndex(-1);
    --filling_;
    link_->show();
}

QVariant DBLookupCombo::key() const
{
    const int i = currentIndex();
    return i >= 0 && i < keys_.size() ? keys_[i] : QVariant();
}

void DBLookupCombo::setKey(const QVariant& key)
{
    const int i = indexOf(key);
    showIndex(i);
    link_->store(i >= 0 ? keys_[i] : QVariant(), false);
}

int DBLookupCombo::indexOf(const QVariant& key) const
{
    for (int i = 0; i < keys_.size(); ++i) {
        if (sameKey(key, keys_[i]))
            return i;
    }
    return -1;
}

void DBLookupCombo::showValue()
{
    showIndex(indexOf(link_->value()));
}

void DBLookupCombo::showIndex(int index)
{
    if (currentIndex() != index)
        setCurrentIndex(index);
    const QVariant key = index >= 0 ? keys_[index] : QVariant();
    const bool changed = key.isValid() != shownKey_.isValid() || (key.isValid() && !sameKey(key, shownKey_));
    shownKey_ = key;
    if (changed)
        Q_EMIT link_->valueChanged();
}

void DBLookupCombo::userChose(int index)
{
    if (filling_ > 0 || index < 0 || index >= keys_.size())
        return;
    if (link_->store(keys_[index], !sameKey(shownKey_, keys_[index])))
        shownKey_ = keys_[index];
}

} // namespace rt
