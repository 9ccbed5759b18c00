#include "runtime/widgets/controls/DBCheckBox.h"

#include "runtime/db/Dataset.h"

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

// A stored value matches the checked value by text, so an integer 1 counts
// as "1" (the column may hold either storage class).
bool matches(const QVariant& stored, const QVariant& wanted)
{
    return stored.isValid() && wanted.isValid() && asText(stored) == asText(wanted);
}

} // namespace

DBCheckBox::DBCheckBox(QWidget* parent) : DataControl(parent)
{
    init();
}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : DataControl(text, parent)
{
    init();
}

DBCheckBox::~DBCheckBox() = default;

void DBCheckBox::init()
{
    checked_ = u"1"_s;
    unchecked_ = u"0"_s;
    connect(this, &QCheckBox::toggled, this, &DBCheckBox::stateToggled);
}

void DBCheckBox::setValues(const QVariant& checkedValue, const QVariant& uncheckedValue)
{
    checked_ = checkedValue;
    unchecked_ = uncheckedValue;
    link_->show();
}

void DBCheckBox::store(bool checked)
{
    if (checked != isChecked()) {
        setChecked(checked); // toggled writes it through
        return;
    }
    link_->store(checked ? checked_ : unchecked_, false);
}

void DBCheckBox::showValue()
{
    const bool on = matches(link_->value(), checked_);
    if (on != isChecked()) {
        setChecked(on);
        Q_EMIT link_->valueChanged();
    }
}

void DBCheckBox::stateToggled(bool on)
{
    link_->store(on ? checked_ : unchecked_);
}

} // namespace rt
