// The card's buttons inside its edits: re-assigning the organisation to
// another sub-branch, and composing the two addresses in the address dialog.
#include "ui/card/OrgFrmUnit.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "ui/card/AddressFormUnit.h"
#include "ui/card/ChangeLogFrmUnit.h"
#include "ui/main/BranchFrmUnit.h"

#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

void TOrgFrm::edCodeEditButtons0Click()
{
    if (rt::Dialogs::execModal(BranchFrm) != QDialog::Accepted)
        return;
    const QTreeWidgetItem* node = BranchFrm->tvBranch->currentItem();
    // Only a sub-branch classifies an organisation: a branch or the root
    // would store a code and numbers that name no sub-branch.
    if (NodeLevel(node) != 2) {
        rt::Dialogs::message(this, u"Внимание"_s,
                             u"Выберите подотрасль: организация относится к подотрасли, "
                             u"отрасль или весь рубрикатор выбрать нельзя."_s,
                             rt::MsgIcon::Warning, rt::MsgButton::Ok);
        return;
    }
    const quint16 subbranch = NodeNumber(node);
    const quint16 branch = NodeNumber(node->parent());
    rt::Dataset* orgs = DBMod->myOrgs;
    if (!orgs->isOpen() || orgs->currentRow() < 0)
        return;
    // Numbered before the row changes, so a full sub-branch changes nothing.
    const quint16 num = DBMod->NextOrgNum(subbranch);
    const QString code = DBMod->GetBranchCode(subbranch) + u'-' + QString::number(num);
    orgs->edit();
    orgs->setValue(u"num"_s, qlonglong(num));
    orgs->setValue(u"code"_s, code);
    orgs->setValue(u"subbranch"_s, qlonglong(subbranch));
    orgs->setValue(u"branch"_s, qlonglong(branch));
}

void TOrgFrm::composeAddress(rt::DBEdit* target)
{
    if (rt::Dialogs::execModal(AddressForm) != 1)
        return;
    target->setValue(AddressForm->AddressText());
}

void TOrgFrm::edAddressEditButtons0Click()
{
    composeAddress(edAddress);
}

void TOrgFrm::DBEditEh3EditButtons0Click()
{
    composeAddress(edArchAddress);
}

void TOrgFrm::edAddressExit()
{
    if (closing_)
        return;
    const rt::Dataset* orgs = DBMod ? DBMod->myOrgs : nullptr;
    if (!orgs || !orgs->isOpen() || orgs->currentRow() < 0)
        return;
    if (edArchAddress->text().isEmpty() && !edAddress->text().isEmpty())
        edArchAddress->setValue(edAddress->text());
}

void TOrgFrm::btnLogClick()
{
    if (!DBMod->HasChangeLog) {
        rt::Dialogs::message(this, u"Журнал изменений"_s,
                             u"Журнал изменений не ведётся (talven-admin upgrade)"_s,
                             rt::MsgIcon::Information, rt::MsgButton::Ok, 1220);
        return;
    }
    const QVariant id = DBMod->myOrgs->value(u"id"_s);
    if (rt::storageClass(id) == rt::StorageClass::Null) {
        rt::Dialogs::message(this, u"Журнал изменений"_s,
                             u"Организация ещё не сохранена: изменений в журнале нет."_s,
                             rt::MsgIcon::Information, rt::MsgButton::Ok, 1220);
        return;
    }
    TChangeLogFrm log(this, id, DBMod->OrgSubject());
    rt::Dialogs::execModal(&log);
}
