#include "runtime/widgets/grid/GridFindDialog.h"

#include "runtime/ui/HelpContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {
int g_helpContext = 0;
} // namespace

void GridFindDialog::setDefaultHelpContext(int context)
{
    g_helpContext = context;
}

int GridFindDialog::defaultHelpContext()
{
    return g_helpContext;
}

GridFindDialog::GridFindDialog(const QStringList& columnTitles, QWidget* parent)
    : QDialog(parent), text_(new QLineEdit(this)), column_(new QComboBox(this)),
      case_(new QCheckBox(u"С учётом регистра"_s, this))
{
    setWindowTitle(u"Поиск"_s);
    setObjectName(u"gridFindDialog"_s);
    setHelpContext(this, g_helpContext);
    text_->setObjectName(u"edFindText"_s);
    column_->setObjectName(u"cbFindColumn"_s);
    case_->setObjectName(u"chbMatchCase"_s);
    column_->addItem(u"Все столбцы"_s);
    for (const QString& title : columnTitles) {
        QString shown = title;
        column_->addItem(shown.replace(u'|', u' '));
    }

    auto* form = new QFormLayout;
    form->addRow(u"Что искать:"_s, text_);
    form->addRow(u"Столбец:"_s, column_);
    form->addRow(case_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Найти далее"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString GridFindDialog::text() const
{
    return text_->text();
}

void GridFindDialog::setText(const QString& text)
{
    text_->setText(text);
    text_->selectAll();
}

int GridFindDialog::column() const
{
    return column_->currentIndex() - 1;
}

void GridFindDialog::setColumn(int column)
{
    const int i = column + 1;
    column_->setCurrentIndex(i >= 0 && i < column_->count() ? i : 0);
}

bool GridFindDialog::caseSensitive() const
{
    return case_->isChecked();
}

void GridFindDialog::setCaseSensitive(bool on)
{
    case_->setChecked(on);
}

} // namespace rt
