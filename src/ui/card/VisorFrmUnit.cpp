#include "ui/card/VisorFrmUnit.h"

#include "data/ColumnRules.h"
#include "reports/DBMod.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/controls/DBComboBox.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "runtime/widgets/controls/FullTextToolTips.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/card/DialogFont.h"
#include "ui/common/Command.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TVisorFrm* VisorFrm = nullptr;

TVisorFrm::TVisorFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"VisorFrm"_s);
    setWindowTitle(u"Список кураторов"_s);
    rt::setHelpContext(this, 1140);
    setModal(true);
    setFont(DialogFont());
    createControls();
    setFixedSize(377, 264);
    move(357, 107);

    ui::connectCommand(btnAddVisor, &QPushButton::clicked, this, &TVisorFrm::btnAddVisorClick);
    connect(btnCancel, &QPushButton::clicked, this, &TVisorFrm::reject);
    // A post the database refuses is shown; the dialog still closes with OK.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        ui::runCommand(this, [this] { btnOkClick(); });
        done(ResultOk);
    });
    DBGridEh1->installEventFilter(this);
}

TVisorFrm::~TVisorFrm() = default;

void TVisorFrm::createControls()
{
    DBGridEh1 = new rt::DBGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setAccessibleName(u"Список кураторов"_s);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setRowIndicator(false);
    DBGridEh1->setGridLines(false);
    DBGridEh1->setFitColumnsToWidth(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    {
        rt::GridColumn name;
        name.field = u"name"_s;
        name.title = u"ФИО"_s;
        name.readOnly = true;
        DBGridEh1->setColumns({name});
    }
    DBGridEh1->horizontalHeader()->setVisible(false);
    // The list is narrower than many full names: a cut name shows whole as a tooltip.
    rt::showFullTextToolTips(DBGridEh1);
    DBGridEh1->setDataSource(DBMod->srcVisors);

    GroupBox1 = new QGroupBox(u"Куратор"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Label1 = new QLabel(u"ФИО"_s, GroupBox1);
    Label1->setObjectName(u"Label1"_s);
    edName = new rt::DBEdit(GroupBox1);
    edName->setObjectName(u"edName"_s);
    edName->setTextLimit(data::textLimit(u"supervisors"_s, u"name"_s));
    edName->bind(DBMod->srcVisors, u"name"_s);
    Label2 = new QLabel(u"Должность"_s, GroupBox1);
    Label2->setObjectName(u"Label2"_s);
    cbPosition = new rt::DBComboBox(GroupBox1);
    cbPosition->setObjectName(u"cbPosition"_s);
    cbPosition->addItems({u"Главный специалист"_s, u"Ведущий специалист"_s, u"Специалист 1-ой категории"_s});
    cbPosition->setTextLimit(data::textLimit(u"supervisors"_s, u"position"_s));
    cbPosition->bind(DBMod->srcVisors, u"position"_s);
    rt::showFullTextToolTips(edName);
    rt::showFullTextToolTips(cbPosition);
    rt::nameByLabel(Label1, edName);
    rt::nameByLabel(Label2, cbPosition);
    auto* group = new QVBoxLayout(GroupBox1);
    group->setContentsMargins(8, 6, 8, 8);
    group->setSpacing(2);
    group->addWidget(Label1);
    group->addWidget(edName);
    group->addSpacing(8);
    group->addWidget(Label2);
    group->addWidget(cbPosition);
    group->addStretch(1);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(u"Bevel1"_s);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    btnAddVisor = new QPushButton(u"Добавить"_s, this);
    btnAddVisor->setObjectName(u"btnAddVisor"_s);
    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    for (QPushButton* b : {btnAddVisor, btnOk, btnCancel})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(DBGridEh1, 6);
    top->addWidget(GroupBox1, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddVisor);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(top, 1);
    layout->addWidget(Bevel1);
    layout->addLayout(buttons);
}

void TVisorFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::runCommand(this, [this] { FormShow(); });
}

void TVisorFrm::FormShow()
{
    if (!DBMod->myVisors->isOpen())
        DBMod->myVisors->open();
}

void TVisorFrm::btnAddVisorClick()
{
    rt::Dataset* ds = DBMod->myVisors;
    if (!ds->isOpen())
        ds->open();
    // A changed pending row is stored and takes its place by name; an
    // unchanged one (an empty new supervisor) is dropped.
    if (ds->isEditing()) {
        if (ds->isModified()) {
            ds->post();
            ds->refresh();
        } else {
            ds->cancel();
        }
    }
    ds->append();
    edName->setFocus();
}

void TVisorFrm::btnOkClick()
{
    rt::Dataset* ds = DBMod->myVisors;
    if (!ds->isEditing())
        return;
    // A new supervisor nothing was typed into is dropped, not stored empty.
    if (ds->isModified())
        ds->post();
    else
        ds->cancel();
}

void TVisorFrm::btnCancelClick()
{
    rt::Dataset* ds = DBMod->myVisors;
    // Отмена drops the change not yet stored (a new supervisor disappears).
    if (ds->isEditing())
        ds->cancel();
}

void TVisorFrm::reject()
{
    // Отмена, Esc and the close box.
    ui::runCommand(this, [this] { btnCancelClick(); });
    done(ResultCancel);
}

void TVisorFrm::done(int result)
{
    QDialog::done(result);
    ui::runCommand(this, [this] { reorderList(); });
}

void TVisorFrm::reorderList()
{
    rt::Dataset* ds = DBMod->myVisors;
    // A row the database refused stays pending: reading again would post it.
    if (ds->isOpen() && !ds->isEditing())
        ds->refresh();
}

void TVisorFrm::DBGridEh1DeleteKey()
{
    rt::Dataset* ds = DBMod->myVisors;
    if (!ds->isOpen() || ds->currentRow() < 0)
        return;
    if (ds->state() != rt::DatasetState::Insert) {
        const int used = DBMod->CountVisorOrgs(ds->value(u"id"_s));
        if (used > 0) {
            rt::Dialogs::message(this, u"Удаление"_s,
                                 u"Куратор \"%1\" закреплен за организациями (%2). Удалить его нельзя: "
                                 u"сначала назначьте этим организациям другого куратора."_s
                                     .arg(rt::asText(ds->value(u"name"_s)))
                                     .arg(used),
                                 rt::MsgIcon::Warning, rt::MsgButton::Ok);
            return;
        }
    }
    DBGridEh1->deleteCurrentWithConfirmation();
}

bool TVisorFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            ui::runCommand(this, [this] { DBGridEh1DeleteKey(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
