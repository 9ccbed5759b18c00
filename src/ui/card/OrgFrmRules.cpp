// The card's rules on its values: the document kinds, the storage period and
// its hint, the year edits and the flags of a new row.
#include "ui/card/OrgFrmUnit.h"

#include "data/CodeLists.h"
#include "reports/DBMod.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/controls/FieldLink.h"

#include <QColor>
#include <QFocusEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// "Негосударственная": the term is agreed by contract.
constexpr int ContractOwnership = 4;

bool hasOrgRow()
{
    return DBMod && DBMod->myOrgs->isOpen() && DBMod->myOrgs->currentRow() >= 0;
}

int shownOwnership(const rt::DBCodeCombo* combo)
{
    return combo->isSelected() ? int(combo->code().toLongLong()) : 0;
}

} // namespace

void TOrgFrm::FormCreate()
{
    for (rt::DBNumberEdit* edit : YearEdits())
        edit->setMaximum(CurrentYear);
}

std::array<rt::DBNumberEdit*, 8> TOrgFrm::YearEdits() const
{
    return {DBNumberEditEh1, DBNumberEditEh2, DBNumberEditEh4, DBNumberEditEh3,
            edDesc,          edTrans,         edDescLS,        edTransLS};
}

int TOrgFrm::DefaultStoreYears(int ownership)
{
    return codes::defaultStoreYears(ownership);
}

// ---- document kinds --------------------------------------------------------------

void TOrgFrm::gbDocTypesEnter()
{
    if (closing_)
        return;
    docTypesEntered_ = true;
    if (hasOrgRow())
        DBMod->myOrgs->edit();
}

void TOrgFrm::gbDocTypesExit()
{
    if (!docTypesEntered_ || closing_)
        return;
    docTypesEntered_ = false;
    if (!hasOrgRow())
        return;
    qlonglong kinds = 0;
    for (size_t i = 0; i < DocTypeBoxes.size(); ++i)
        if (DocTypeBoxes[i]->isChecked())
            kinds |= qlonglong(1) << i;
    DBMod->myOrgs->setValue(u"doctypes"_s, kinds);
}

// ---- storage period ----------------------------------------------------------------

void TOrgFrm::cbOwnershipChange()
{
    const int code = shownOwnership(cbOwnership);
    const bool contract = code == ContractOwnership;
    // A fixed term replaces "До ликвидации": the box is cleared before it is
    // hidden, so the term shown is the term stored.
    if (!contract && code != 0 && chbTillTerminated->isChecked() && orgEditing())
        chbTillTerminated->setChecked(false);
    edStoreDue->setEnabled(contract);
    chbTillTerminated->setVisible(contract);
    if (contract) {
        edStoreDue->setEnabled(!chbTillTerminated->isChecked());
        if (orgInserting())
            edStoreDue->setValue(qlonglong(DefaultStoreYears(code)));
    } else if (code != 0 && orgEditing()) {
        // No form chosen yet: the term stays as it is.
        edStoreDue->setValue(qlonglong(DefaultStoreYears(code)));
    }
}

void TOrgFrm::storeDueBound(bool bound)
{
    if (bound) {
        edStoreDue->bind(DBMod->srcOrgs, u"store_years"_s);
        // Editable only for the term agreed by contract.
        edStoreDue->setEnabled(shownOwnership(cbOwnership) == ContractOwnership);
    } else {
        // Unbound, the edit shows nothing: 255 is never a term in years.
        edStoreDue->bind(nullptr, u"store_years"_s);
        edStoreDue->setEnabled(false);
    }
}

void TOrgFrm::chbTillTerminatedClick()
{
    if (chbTillTerminated->isChecked()) {
        storeDueBound(false);
        if (hasOrgRow()) {
            DBMod->myOrgs->edit();
            DBMod->myOrgs->setValue(u"store_years"_s, qlonglong(codes::StoreUntilLiquidation));
        }
        return;
    }
    // Unchecked by the user, the row takes a term in years even when it was
    // not being edited: 255 would stay stored and the box come back checked.
    // Unchecked by the card on opening, a row not being edited keeps its value.
    if (orgEditing() || (!showingRow_ && hasOrgRow())) {
        const int term = DefaultStoreYears(shownOwnership(cbOwnership));
        if (term > 0)
            DBMod->myOrgs->setValue(u"store_years"_s, qlonglong(term));
    }
    storeDueBound(true);
}

QString TOrgFrm::StorageHint() const
{
    const QString term =
        shownOwnership(cbOwnership) == ContractOwnership ? u"по договору"_s : edStoreDue->text() + u" лет"_s;
    return u"Форма собственности %1, срок хранения — %2"_s.arg(cbOwnership->currentText(), term);
}

// ---- year edits --------------------------------------------------------------------

bool TOrgFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The edit's own focus handling, which runs DateEditEnter, comes next.
    if (event->type() == QEvent::FocusIn)
        yearEnterReason_ = static_cast<QFocusEvent*>(event)->reason();
    return QDialog::eventFilter(watched, event);
}

void TOrgFrm::DateEditEnter(rt::DBNumberEdit* edit, Qt::FocusReason reason)
{
    // The focus the program moves (the card shown or activated again, a tab
    // turned to, a box closed) lands in the edit without the user choosing it.
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        break;
    default:
        return;
    }
    if (edit->isEmpty() && hasOrgRow())
        edit->setValue(qlonglong(CurrentYear));
}

void TOrgFrm::edDescChange(rt::DBNumberEdit* edit)
{
    const bool lagging = !edit->isEmpty() && edit->value().toLongLong() + 3 < CurrentYear;
    rt::setBackgroundColor(edit, lagging ? QColor(255, 255, 223) : QColor());
}
