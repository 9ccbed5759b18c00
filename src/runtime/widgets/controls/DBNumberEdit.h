#pragma once

#include "runtime/widgets/controls/DataControl.h"

#include <QAbstractSpinBox>
#include <QVariant>

namespace rt {

// A number bound to a column, with up/down buttons (also the arrow and page
// keys and the wheel) moving by the step within the range. It has an empty
// state: NULL shows nothing, and clearing the text stores NULL.
//
// Typing writes through at once whenever the text is a number within the
// range; a number outside it is brought to the nearer limit when editing
// finishes (Enter or leaving the edit), and text that is not a number is
// replaced by the stored value then. Integer edits store qlonglong, real edits
// double (shown with up to two digits after the separator). Texts accept
// both "." and "," as the decimal separator.
class DBNumberEdit : public DataControl<QAbstractSpinBox> {
    Q_OBJECT
public:
    enum class Kind { Integer, Real };

    explicit DBNumberEdit(QWidget* parent = nullptr);
    ~DBNumberEdit() override;

    void setKind(Kind kind);
    Kind kind() const { return kind_; }
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    void setSingleStep(double step) { step_ = step; }
    double singleStep() const { return step_; }
    // Most characters the user can type (0: no limit).
    void setMaxLength(int length);

    bool isEmpty() const { return !value_.isValid(); }
    // The shown number (qlonglong or double); invalid when empty.
    QVariant value() const { return value_; }
    // Shows the number (brought into the range) or, for an invalid value, the
    // empty state, and stores it as if the user had typed it.
    void setValue(const QVariant& value);
    void clear() override;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QString textFromNumber(const QVariant& v) const;
    StepEnabled stepEnabled() const override;

protected:
    void showValue() override;

private:
    void display(const QVariant& v);
    void userTyped(const QString& text);
    void finishEditing();
    bool typed_ = false; // the user typed since the value was last shown
    void commit(const QVariant& v);
    // Parses the text: ok false when it is not a number; invalid result for empty.
    QVariant parse(const QString& text, bool* ok) const;
    QVariant normalised(const QVariant& v) const;
    QVariant clamped(const QVariant& v) const;
    bool inRange(const QVariant& v) const;

    Kind kind_ = Kind::Integer;
    double min_ = -2147483647.0;
    double max_ = 2147483647.0;
    double step_ = 1;
    QVariant value_;
};

// A number edit for calendar years: whole numbers of at most 4 digits,
// range 0..9999 unless narrowed, step 1, empty state.
class DBYearEdit : public DBNumberEdit {
    Q_OBJECT
public:
    explicit DBYearEdit(QWidget* parent = nullptr);
};

} // namespace rt
