#include "runtime/widgets/controls/DBEdit.h"

#include "runtime/db/Dataset.h"
#include "runtime/widgets/controls/ButtonIcons.h"
#include "runtime/widgets/controls/TextInput.h"

#include <QAction>
#include <QMimeData>

namespace rt {

DBEdit::DBEdit(QWidget* parent)
    : DataControl(parent), button_(new QAction(detail::ellipsisIcon(), QString(), this)),
      input_(new LineInput(this)), text_(*link_, TextLines::One)
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
    connect(button_, &QAction::triggered, this, [this] { Q_EMIT editButtonClicked(); });
}

DBEdit::~DBEdit() = default;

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

void DBEdit::setTextLimit(int limit)
{
    input_->setLimit(limit);
}

int DBEdit::textLimit() const
{
    return input_->limit();
}

void DBEdit::setValue(const QString& text)
{
    const QString line = cleanText(text, TextLines::One);
    input_->allowLength(0);
    showText(line);
    if (QLineEdit::text().size() < line.size())
        tellTextCut(this, maxLength());
    userEdited(QLineEdit::text());
}

void DBEdit::showValue()
{
    const QString text = text_.text();
    input_->allowLength(text.size());
    showText(text);
    text_.shown(QLineEdit::text());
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
    text_.write(text);
}

DBMemo::DBMemo(QWidget* parent) : DataControl(parent), text_(*link_, TextLines::Several)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userEdited);
}

DBMemo::~DBMemo() = default;

void DBMemo::setValue(const QString& text)
{
    const QString clean = cleanText(text, TextLines::Several);
    if (clean != toPlainText())
        setPlainText(clean); // textChanged writes it through
    else
        userEdited();
}

void DBMemo::showValue()
{
    const QString text = text_.text();
    if (text != toPlainText())
        setPlainText(text);
    text_.shown(text);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(cleanText(source->text(), TextLines::Several));
}

void DBMemo::userEdited()
{
    text_.write(toPlainText());
}

} // namespace rt
