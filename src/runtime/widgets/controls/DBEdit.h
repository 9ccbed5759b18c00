#pragma once

#include "runtime/widgets/controls/FieldLink.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace rt {

class DataSource;

// One-line text bound to a column. Typing writes through at once; a cleared
// edit stores NULL (unless emptyIsNull is turned off, then the empty text).
// A text the edit shows without the focus (the column's value, or one set by
// setValue) reads from its beginning.
// An optional ellipsis button at the right emits editButtonClicked().
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    ~DBEdit() override;

    void bind(DataSource* source, const QString& field);
    FieldLink& link() const { return *link_; }

    void setEditButtonVisible(bool visible);
    bool isEditButtonVisible() const;
    QAction* editButton() const { return button_; }

    void setEmptyIsNull(bool on) { text_.setEmptyIsNull(on); }
    bool emptyIsNull() const { return text_.emptyIsNull(); }

    // Shows the text and writes it through as if the user had typed it.
    void setValue(const QString& text);

Q_SIGNALS:
    void valueEdited();
    void valueChanged();
    void editButtonClicked();
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showValue();
    void showText(const QString& text);
    void userEdited(const QString& text);

    FieldLink* link_;
    QAction* button_;
    TextValue text_;
};

// Multi-line text bound to a column: word-wrapped, Enter starts a new line.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    ~DBMemo() override;

    void bind(DataSource* source, const QString& field);
    FieldLink& link() const { return *link_; }

    void setEmptyIsNull(bool on) { text_.setEmptyIsNull(on); }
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
    void userEdited();

    FieldLink* link_;
    TextValue text_;
};

} // namespace rt
