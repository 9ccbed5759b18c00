#include "runtime/widgets/controls/DBCheckBox.h"

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/FieldLink.h"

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

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    init();
}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    init();
}

DBCheckBox::~DBCheckBox() = default;

void DBCheckBox::init()
{
    checked_ = u"1"_s;
    unchecked_ = u"0"_s;
    link_ = new FieldLink(this, [this] { showValue(); });
    connect(this, &QCheckBox::toggled, this, &DBCheckBox::stateToggled);
}

void DBCheckBox::bind(DataSource* source, const QString& field)
{
    link_->bind(source, field);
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
    if (link_->writeGuarded(checked ? checked_ : unchecked_))
        Q_EMIT valueEdited();
}

void DBCheckBox::showValue()
{
    const bool on = matches(link_->value(), checked_);
    if (on != isChecked()) {
        setChecked(on);
        Q_EMIT valueChanged();
    }
}

void DBCheckBox::stateToggled(bool on)
{
    if (link_->isShowing())
        return;
    if (!link_->writeGuarded(on ? checked_ : unchecked_))
        return;
    Q_EMIT valueEdited();
    Q_EMIT valueChanged();
}

void DBCheckBox::focusInEvent(QFocusEvent* event)
{
    QCheckBox::focusInEvent(event);
    Q_EMIT entered();
}

void DBCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    Q_EMIT exited();
}

} // namespace rt
