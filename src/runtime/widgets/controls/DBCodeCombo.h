#pragma once

#include "runtime/widgets/controls/DataControl.h"

#include <QComboBox>
#include <QList>
#include <QVariant>

namespace rt {

struct CodeItem {
    qlonglong code;
    QString caption;
};

// A drop-down list of (code, caption) items bound to a column holding the
// code. Shows the caption of the stored code; shows no item (currentIndex -1)
// when the value is NULL or not one of the codes. Choosing an item stores its
// code as an integer.
class DBCodeCombo : public DataControl<QComboBox> {
    Q_OBJECT
public:
    explicit DBCodeCombo(QWidget* parent = nullptr);
    ~DBCodeCombo() override;

    void setItems(const QList<CodeItem>& items);
    QList<CodeItem> items() const { return items_; }

    // True when the shown entry is one of the list items.
    bool isSelected() const { return currentIndex() >= 0; }
    // The code shown; invalid when none is selected.
    QVariant code() const;
    // Shows the code and stores it as if the user had chosen it (an invalid
    // value or an unknown code clears the selection and stores NULL).
    void setCode(const QVariant& code);

protected:
    void showValue() override;

private:
    void showIndex(int index);
    void userChose(int index);
    int indexOf(const QVariant& v) const;

    QList<CodeItem> items_;
    int shown_ = -1;
};

// True when v holds exactly the whole number n (integer, integral real, or
// text of a whole number).
bool sameCode(const QVariant& v, qlonglong n);

} // namespace rt
