#include "runtime/widgets/controls/DBComboBox.h"

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/TextInput.h"

#include <QLineEdit>

namespace rt {

DBComboBox::DBComboBox(QWidget* parent) : DataControl(parent), input_(nullptr), text_(*link_, TextLines::One)
{
    setEditable(true);
    input_ = new LineInput(lineEdit());
    // Choosing or typing only changes the column: the list itself stays as set.
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::userEdited);
    connect(this, &QComboBox::activated, this, [this](int index) { userEdited(itemText(index)); });
}

DBComboBox::~DBComboBox() = default;

void DBComboBox::setTextLimit(int limit)
{
    input_->setLimit(limit);
}

int DBComboBox::textLimit() const
{
    return input_->limit();
}

void DBComboBox::setValue(const QString& text)
{
    if (text != currentText())
        setEditText(text);
    userEdited(currentText());
}

void DBComboBox::showValue()
{
    const QString text = text_.text();
    input_->allowLength(text.size());
    if (text != currentText())
        setEditText(text);
    text_.shown(currentText());
}

void DBComboBox::userEdited(const QString& text)
{
    text_.write(text);
}

} // namespace rt
