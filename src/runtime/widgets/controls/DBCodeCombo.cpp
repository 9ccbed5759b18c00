#include "runtime/widgets/controls/DBCodeCombo.h"

#include <cmath>

namespace rt {

bool sameCode(const QVariant& v, qlonglong n)
{
    if (!v.isValid())
        return false;
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        return std::isfinite(d) && d == static_cast<double>(n);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong parsed = v.toString().trimmed().toLongLong(&ok);
        return ok && parsed == n;
    }
    case QMetaType::QByteArray:
        return false;
    default: {
        bool ok = false;
        const qlonglong parsed = v.toLongLong(&ok);
        return ok && parsed == n;
    }
    }
}

DBCodeCombo::DBCodeCombo(QWidget* parent) : DataControl(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DBCodeCombo::userChose);
}

DBCodeCombo::~DBCodeCombo() = default;

void DBCodeCombo::setItems(const QList<CodeItem>& items)
{
    items_ = items;
    clear();
    for (const CodeItem& item : items_)
        addItem(item.caption, item.code);
    setCurrentIndex(-1);
    shown_ = -2; // whatever is shown next counts as a change
    link_->show();
}

QVariant DBCodeCombo::code() const
{
    const int i = currentIndex();
    return i >= 0 && i < items_.size() ? QVariant(items_[i].code) : QVariant();
}

void DBCodeCombo::setCode(const QVariant& code)
{
    // Stored first, then shown, as when the user chooses: whoever follows the
    // shown entry finds the column already set.
    const int i = indexOf(code);
    if (!link_->store(i >= 0 ? QVariant(items_[i].code) : QVariant(), false))
        return;
    showIndex(i);
}

int DBCodeCombo::indexOf(const QVariant& v) const
{
    for (int i = 0; i < items_.size(); ++i) {
        if (sameCode(v, items_[i].code))
            return i;
    }
    return -1;
}

void DBCodeCombo::showValue()
{
    showIndex(indexOf(link_->value()));
}

void DBCodeCombo::showIndex(int index)
{
    if (currentIndex() != index)
        setCurrentIndex(index);
    if (shown_ != index) {
        shown_ = index;
        Q_EMIT link_->valueChanged();
    }
}

void DBCodeCombo::userChose(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    if (link_->store(QVariant(items_[index].code), shown_ != index))
        shown_ = index;
}

} // namespace rt
