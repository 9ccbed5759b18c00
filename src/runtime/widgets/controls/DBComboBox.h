#pragma once

#include "runtime/widgets/controls/DataControl.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QComboBox>

namespace rt {

class LineInput;

// An editable drop-down bound to a text column: the list only offers texts,
// the column stores the text itself, as chosen from the list or typed (a text
// that is not in the list is stored as typed). Typing or choosing writes
// through at once; a cleared box stores NULL (unless emptyIsNull is off). Its
// text is one line of at most textLimit() characters, as in DBEdit.
class DBComboBox : public DataControl<QComboBox> {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    ~DBComboBox() override;

    void setEmptyIsNull(bool on) { text_.setEmptyIsNull(on); }

    // Most characters the box holds (0: no limit).
    void setTextLimit(int limit);
    int textLimit() const;

    // Shows the text and writes it through as if the user had typed it.
    void setValue(const QString& text);

protected:
    void showValue() override;

private:
    void userEdited(const QString& text);

    LineInput* input_;
    TextValue text_;
};

} // namespace rt
