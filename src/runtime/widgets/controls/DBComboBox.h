#pragma once

#include "runtime/widgets/controls/FieldLink.h"

#include <QComboBox>

namespace rt {

class DataSource;

// An editable drop-down bound to a text column: the list only offers texts,
// the column stores the text itself, as chosen from the list or typed (a text
// that is not in the list is stored as typed). Typing or choosing writes
// through at once; a cleared box stores NULL (unless emptyIsNull is off).
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    ~DBComboBox() override;

    void bind(DataSource* source, const QString& field);
    FieldLink& link() const { return *link_; }

    void setEmptyIsNull(bool on) { text_.setEmptyIsNull(on); }

    // Shows the text and writes it through as if the user had typed it.
    void setValue(const QString& text);

Q_SIGNALS:
    void valueEdited();
    void valueChanged();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void userEdited(const QString& text);

    FieldLink* link_;
    TextValue text_;
};

} // namespace rt
