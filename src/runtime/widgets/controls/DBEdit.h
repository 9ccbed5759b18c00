#pragma once

#include "runtime/widgets/controls/DataControl.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QLineEdit>
#include <QPlainTextEdit>

class QMimeData;

namespace rt {

class LineInput;

// One-line text bound to a column. Typing writes through at once; a cleared
// edit stores NULL (unless emptyIsNull is turned off, then the empty text).
// What it holds is one line of at most textLimit() characters (LineInput).
// A text the edit shows without the focus (the column's value, or one set by
// setValue) reads from its beginning.
// An optional ellipsis button at the right emits editButtonClicked().
class DBEdit : public DataControl<QLineEdit> {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    void setEditButtonVisible(bool visible);
    bool isEditButtonVisible() const;
    QAction* editButton() const { return button_; }

    void setEmptyIsNull(bool on) { text_.setEmptyIsNull(on); }
    bool emptyIsNull() const { return text_.emptyIsNull(); }

    // Most characters the edit holds (0: no limit).
    void setTextLimit(int limit);
    int textLimit() const;

    // Shows the text and writes it through as if the user had typed it.
    void setValue(const QString& text);

Q_SIGNALS:
    void editButtonClicked();

protected:
    void showValue() override;

private:
    void showText(const QString& text);
    void userEdited(const QString& text);

    QAction* button_;
    LineInput* input_;
    TextValue text_;
};

// Multi-line text bound to a column: word-wrapped, Enter starts a new line.
// Its text keeps its line breaks and drops NUL characters.
class DBMemo : public DataControl<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    ~DBMemo() override;

    void setEmptyIsNull(bool on) { text_.setEmptyIsNull(on); }
    void setValue(const QString& text);

protected:
    void showValue() override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void userEdited();

    TextValue text_;
};

} // namespace rt
