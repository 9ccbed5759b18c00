#pragma once

#include "runtime/widgets/controls/DataControl.h"

#include <QCheckBox>
#include <QVariant>

namespace rt {

// A check box bound to a column. Checked stores checkedValue ("1" by default),
// unchecked stores uncheckedValue ("0"); NULL and any other value show
// unchecked. Every change of the check state other than showing the
// dataset's value writes through, so setChecked() by a window stores too.
class DBCheckBox : public DataControl<QCheckBox> {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    ~DBCheckBox() override;

    void setValues(const QVariant& checkedValue, const QVariant& uncheckedValue);
    QVariant checkedValue() const { return checked_; }
    QVariant uncheckedValue() const { return unchecked_; }

    // Sets the state and stores it even when the box already shows it (a NULL
    // column shown unchecked becomes uncheckedValue).
    void store(bool checked);

protected:
    void showValue() override;

private:
    void init();
    void stateToggled(bool on);

    QVariant checked_;
    QVariant unchecked_;
};

} // namespace rt
