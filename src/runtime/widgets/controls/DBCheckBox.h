#pragma once

#include <QCheckBox>
#include <QVariant>

namespace rt {

class DataSource;
class FieldLink;

// A check box bound to a column. Checked stores checkedValue ("1" by default),
// unchecked stores uncheckedValue ("0"); NULL and any other value show
// unchecked. Every change of the check state other than showing the
// dataset's value writes through, so setChecked() by a window stores too.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);
    ~DBCheckBox() override;

    void bind(DataSource* source, const QString& field);
    FieldLink& link() const { return *link_; }

    void setValues(const QVariant& checkedValue, const QVariant& uncheckedValue);
    QVariant checkedValue() const { return checked_; }
    QVariant uncheckedValue() const { return unchecked_; }

    // Sets the state and stores it even when the box already shows it (a NULL
    // column shown unchecked becomes uncheckedValue).
    void store(bool checked);

Q_SIGNALS:
    void valueEdited();
    void valueChanged();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void init();
    void showValue();
    void stateToggled(bool on);

    FieldLink* link_ = nullptr;
    QVariant checked_;
    QVariant unchecked_;
};

} // namespace rt
