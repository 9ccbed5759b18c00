#include "ui/card/SetupFrmUnit.h"

#include "data/CodeLists.h"
#include "data/DBModUnit.h"
#include "runtime/core/Error.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/HelpContext.h"
#include "ui/card/DialogFont.h"
#include "ui/common/Command.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TSetupFrm* SetupFrm = nullptr;

namespace {

constexpr int kDefaultProfile = 2;

} // namespace

TSetupFrm::TSetupFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"SetupFrm"_s);
    setWindowTitle(u"Параметры"_s);
    rt::setHelpContext(this, 1150);
    setModal(true);
    setFont(DialogFont());

    Label1 = new QLabel(u"Профиль комплектования по умолчанию"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    cbProfile = new QComboBox(this);
    cbProfile->setObjectName(u"cbProfile"_s);
    cbProfile->setEditable(false);
    for (const codes::Item& item : codes::profile())
        cbProfile->addItem(item.text, item.code);
    // The list opens wide enough for its longest entry.
    cbProfile->view()->setMinimumWidth(cbProfile->view()->sizeHintForColumn(0) + 8);
    rt::nameByLabel(Label1, cbProfile);

    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->addWidget(Label1);
    layout->addWidget(cbProfile);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // 226 x 114, a little wider when the font needs it for the longest entry.
    setFixedSize(std::max(226, layout->sizeHint().width()), 114);

    connect(btnOk, &QPushButton::clicked, this, [this] {
        ui::runCommand(this, [this] { btnOkClick(); });
        done(ResultOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });

    FormCreate();
}

TSetupFrm::~TSetupFrm() = default;

void TSetupFrm::FormCreate()
{
    const int profile = SettingsFile->readInteger(u"COMMON"_s, u"profile"_s, kDefaultProfile);
    // A code outside the list shows the default entry: OK then stores that.
    const int entry = profile >= 1 && profile <= cbProfile->count() ? profile - 1 : kDefaultProfile - 1;
    cbProfile->setCurrentIndex(entry);
}

int TSetupFrm::SelectedProfile() const
{
    return cbProfile->currentIndex() + 1;
}

void TSetupFrm::btnOkClick()
{
    // The safe writer replaces the file whole or leaves it as it was; its
    // failure ("Unable to write to <file>") is shown and the dialog still
    // closes with OK, so the choice applies to the running program.
    SettingsFile->writeInteger(u"COMMON"_s, u"profile"_s, SelectedProfile());
}

void TSetupFrm::reject()
{
    done(ResultCancel);
}

void TSetupFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the main window (the parent) each time it shows.
    if (QWidget* owner = parentWidget()) {
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
}
