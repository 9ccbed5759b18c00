#include "runtime/widgets/controls/DBComboBox.h"

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QLineEdit>

namespace rt {

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent), link_(new FieldLink(this, [this] { showValue(); })), text_(*link_)
{
    setEditable(true);
    // Choosing or typing only changes the column: the list itself stays as set.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::userEdited);
    connect(this, &QComboBox::activated, this, [this](int index) { userEdited(itemText(index)); });
}

DBComboBox::~DBComboBox() = default;

void DBComboBox::bind(DataSource* source, const QString& field)
{
    link_->bind(source, field);
}

void DBComboBox::setValue(const QString& text)
{
    if (text != currentText())
        setEditText(text);
    userEdited(text);
}

void DBComboBox::showValue()
{
    const QString text = text_.text();
    if (text != currentText())
        setEditText(text);
    if (text_.shown(text))
        Q_EMIT valueChanged();
}

void DBComboBox::userEdited(const QString& text)
{
    if (!text_.write(text))
        return;
    Q_EMIT valueEdited();
    Q_EMIT valueChanged();
}

void DBComboBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    Q_EMIT entered();
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    Q_EMIT exited();
}

} // namespace rt
