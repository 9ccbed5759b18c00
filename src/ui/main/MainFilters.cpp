// The list's filters: the filter parts and their sources (tree, supervisor,
// ownership, name search, storage conditions), the reset commands and the
// ordering by column titles.
#include "ui/main/Main.h"

#include "data/NameRules.h"
#include "reports/DBMod.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/main/BranchFrmUnit.h"
#include "ui/main/FilterParts.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString SearchPrompt = u"Введите название …"_s;
const QString SearchPart = u"my_lower(shortname)"_s;
const QString IgnoreItem = u"не учитывать"_s;

} // namespace

QString TMainFrm::ComposeFilter() const
{
    return FilterParts ? FilterParts->compose() : QString();
}

void TMainFrm::SetFilterPart(const QString& name, const QString& suffix)
{
    if (FilterParts)
        FilterParts->set(name, suffix);
}

void TMainFrm::ApplyFilter()
{
    // Before the first showing (or after a failed start) there is no list to narrow.
    if (!FilterParts || !DBMod->myOrgs->isOpen())
        return;
    // A condition the database rejects raises here; the dataset keeps (and
    // shows again) the rows of its previous condition.
    DBMod->myOrgs->setFilter(ComposeFilter());
    ShowOrgCount();
}

void TMainFrm::tvNavTreeChange()
{
    if (FilterParts && SetSubBranchPart(selectedNode()))
        ApplyFilter();
}

bool TMainFrm::SetSubBranchPart(const QTreeWidgetItem* node)
{
    switch (NodeLevel(node)) {
    case 0:
        SetFilterPart(u"subbranch"_s, QString());
        return true;
    case 1:
        // A branch whose sub-branches are not loaded, or that has none, leaves
        // the list as it is.
        if (node->childCount() == 0 || IsBranchUnloaded(node))
            return false;
        SetFilterPart(u"subbranch"_s, u" IN ("_s + DBMod->GetSubBranchIds(NodeNumber(node)) + u')');
        return true;
    case 2:
        SetFilterPart(u"subbranch"_s, u" = "_s + QString::number(NodeNumber(node)));
        return true;
    default:
        return false; // no node selected
    }
}

void TMainFrm::cbVisorsChange()
{
    if (!FilterParts)
        return;
    if (cbVisors->currentIndex() <= 0) {
        SetFilterPart(u"kurator_id"_s, QString());
    } else {
        const auto id = quint16(DBMod->GetVisorId(cbVisors->currentText()));
        SetFilterPart(u"kurator_id"_s, u"="_s + QString::number(id));
    }
    ApplyFilter();
}

void TMainFrm::cbOwnershipChange()
{
    if (!FilterParts)
        return;
    const int position = cbOwnership->currentIndex();
    SetFilterPart(u"ownership"_s, position <= 0 ? QString() : u"="_s + QString::number(position));
    ApplyFilter();
}

void TMainFrm::edSearchEnter()
{
    if (edSearch->text() == SearchPrompt)
        edSearch->clear();
}

void TMainFrm::edSearchChange()
{
    if (!FilterParts)
        return;
    const QString text = edSearch->text();
    if (text.size() < 4) {
        SetFilterPart(SearchPart, QString());
        ApplyFilter();
        return;
    }
    // Positions on the first matching name; the list then runs without its
    // condition until the next ApplyFilter (the parts stay as they are).
    DBMod->LocateOrgByName(text);
    ShowOrgCount();
}

bool TMainFrm::edSearchKeyPress(int key)
{
    if (!FilterParts)
        return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        searchText_ = edSearch->text();
        FilterParts->setCondition(SearchPart, data::nameSearchCondition(searchText_));
        ApplyFilter();
        ShowFormerName();
        return true;
    }
    if (key == Qt::Key_Escape) {
        SetFilterPart(SearchPart, QString());
        ApplyFilter();
        return true;
    }
    return false;
}

void TMainFrm::ShowFormerName()
{
    // Only while the list runs with the name condition: after a search of
    // four letters, or once the condition is gone, no row was found by name.
    const bool searched = FilterParts && FilterParts->contains(SearchPart) &&
                          DBMod->myOrgs->filter() == ComposeFilter().trimmed();
    const QStringList former = searched ? DBMod->FormerNamesFound(searchText_) : QStringList();
    const QString text = former.isEmpty() ? QString() : u"Прежнее название: "_s + former.join(u"; "_s);
    if (text == lbFormerName->text())
        return;
    lbFormerName->setText(text);
    lbFormerName->setToolTip(text);
    lbFormerName->setVisible(!text.isEmpty());
    gbDetails->setFixedHeight(DetailsHeight + (text.isEmpty() ? 0 : lbFormerName->sizeHint().height()));
}

void TMainFrm::N38Click()
{
    if (N38->isChecked()) {
        gbDetails->setVisible(false);
        N31->setChecked(false);
    }
    gbSelect->setVisible(N38->isChecked());
}

void TMainFrm::SelectChange(QComboBox* combo)
{
    if (!FilterParts)
        return;
    const int tag = combo->property("tag").toInt();
    if (tag < 0 || tag >= int(StorageFilterColumns().size()))
        return;
    const QString& name = StorageFilterColumns().at(size_t(tag));
    const QVariant value = combo->currentData();
    if (combo->currentText() == IgnoreItem || !value.isValid())
        SetFilterPart(name, QString());
    else
        SetFilterPart(name, u" = "_s + QString::number(value.toInt()));
    ApplyFilter();
}

void TMainFrm::btnOkClick()
{
    N38->setChecked(false);
    gbSelect->setVisible(false);
}

void TMainFrm::btnCloseClick()
{
    for (QComboBox* combo : storageCombos_)
        combo->setCurrentIndex(combo->count() - 1);
    if (!FilterParts)
        return;
    FilterParts->clear();
    DBMod->myOrgs->setFilter(QString());
    ShowOrgCount();
}

void TMainFrm::N39Click()
{
    if (!FilterParts)
        return;
    FilterParts->clear();
    for (QAction* view : {N36, N41, N9, N24, N44, N45, N42, N43})
        view->setChecked(false);
    DBMod->myOrgs->setFilter(QString());
    ShowOrgCount();
}

void TMainFrm::pmGridPopup()
{
    N39->setEnabled(FilterParts && !FilterParts->isEmpty());
}

void TMainFrm::MainGridSortMarkingChanged()
{
    const QString field = MainGrid->sortField();
    if (field.isEmpty())
        return;
    const QString direction = MainGrid->sortDescending() ? u" DESC"_s : u" ASC"_s;
    if (field == u"code")
        DBMod->myOrgs->setOrder(u"branch"_s + direction + u", subbranch"_s + direction + u", num"_s +
                                direction);
    else
        DBMod->myOrgs->setOrder(field + direction);
}
