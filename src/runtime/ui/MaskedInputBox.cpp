#include "runtime/ui/MaskedInputBox.h"

#include "runtime/ui/Accessible.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace rt {

MaskedInputBox::MaskedInputBox(const QString& caption, const QString& text, const QString& label,
                               QWidget* parent)
    : QDialog(parent), text_(new QLabel(text, this)), edit_(new QLineEdit(this))
{
    setWindowTitle(caption);
    setObjectName(u"maskedInputBox"_s);
    text_->setObjectName(u"lbMaskedText"_s);
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    // The server's reason may be worth copying into a request for help.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edit_->setObjectName(u"edMaskedInput"_s);
    edit_->setEchoMode(QLineEdit::Password);
    // Nothing typed here goes to the desktop's input history or suggestions.
    edit_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    auto* editLabel = new QLabel(label, this);
    nameByLabel(editLabel, edit_);

    auto* form = new QFormLayout;
    form->addRow(editLabel, edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"OK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    edit_->setFocus();
    // Wide enough for the caption and for the longest line of the text (a
    // server's name is one), within the screen.
    int width = std::max(420, text_->fontMetrics().horizontalAdvance(caption) + 160);
    for (const QString& line : text.split(u'\n'))
        width = std::max(width, text_->fontMetrics().horizontalAdvance(line) + 60);
    if (const QScreen* s = screen())
        width = std::min(width, s->availableGeometry().width() * 9 / 10);
    setMinimumWidth(width);
}

MaskedInputBox::~MaskedInputBox()
{
    forget();
}

QString MaskedInputBox::value() const
{
    return edit_->text();
}

void MaskedInputBox::forget()
{
    edit_->clear();
}

} // namespace rt
