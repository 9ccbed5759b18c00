#include "runtime/widgets/controls/DBEdit.h"

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/ButtonIcons.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QAction>

namespace rt {

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), link_(new FieldLink(this, [this] { showValue(); })),
      button_(new QAction(detail::ellipsisIcon(), QString(), this)), text_(*link_)
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    connect(button_, &QAction::triggered, this, [this] { Q_EMIT editButtonClicked(); });
}

DBEdit::~DBEdit() = default;

void DBEdit::bind(DataSource* source, const QString& field)
{
    link_->bind(source, field);
}

void DBEdit::setEditButtonVisible(bool visible)
{
    if (visible == isEditButtonVisible())
        return;
    if (visible)
        addAction(button_, QLineEdit::TrailingPosition);
    else
        removeAction(button_);
}

bool DBEdit::isEditButtonVisible() const
{
    return actions().contains(button_);
}

void DBEdit::setValue(const QString& text)
{
    showText(text);
    userEdited(text);
}

void DBEdit::showValue()
{
    const QString text = text_.text();
    showText(text);
    if (text_.shown(text))
        Q_EMIT valueChanged();
}

void DBEdit::showText(const QString& text)
{
    if (text == QLineEdit::text())
        return;
    setText(text);
    // setText leaves the cursor at the end, which scrolls a long text to its
    // end; the focused edit keeps the cursor where the user has it.
    if (!hasFocus())
        setCursorPosition(0);
}

void DBEdit::userEdited(const QString& text)
{
    if (!text_.write(text))
        return;
    Q_EMIT valueEdited();
    Q_EMIT valueChanged();
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    Q_EMIT entered();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT exited();
}

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), link_(new FieldLink(this, [this] { showValue(); })), text_(*link_)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userEdited);
}

DBMemo::~DBMemo() = default;

void DBMemo::bind(DataSource* source, const QString& field)
{
    link_->bind(source, field);
}

void DBMemo::setValue(const QString& text)
{
    if (text != toPlainText())
        setPlainText(text); // textChanged writes it through
    else
        userEdited();
}

void DBMemo::showValue()
{
    const QString text = text_.text();
    if (text != toPlainText())
        setPlainText(text);
    if (text_.shown(text))
        Q_EMIT valueChanged();
}

void DBMemo::userEdited()
{
    if (!text_.write(toPlainText()))
        return;
    Q_EMIT valueEdited();
    Q_EMIT valueChanged();
}

void DBMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT entered();
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT exited();
}

} // namespace rt
