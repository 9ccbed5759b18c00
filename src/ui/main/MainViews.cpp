// The control views: the eight view items of "Вид", each setting one filter
// part, the colours of the list's rows by their overdue years, and the
// command that schedules a check.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "ui/card/OrgFrmUnit.h"
#include "ui/main/ControlViews.h"
#include "ui/main/FilterParts.h"

#include <QAction>
#include <QColor>

using namespace Qt::Literals::StringLiterals;

// The item's mark has already been toggled. "Запланированы" and
// "Не запланированы" share the part nextcheck: checking one unchecks the
// other and replaces its condition in place; unchecking one removes the part
// and leaves the other unchecked, so the marks always show the condition in
// force.
void TMainFrm::viewItemChosen(QAction* item)
{
    if (item == N36 && N36->isChecked())
        N41->setChecked(false);
    else if (item == N41 && N41->isChecked())
        N36->setChecked(false);
    if (!FilterParts)
        return;
    const QString name = item->objectName();
    FilterParts->setCondition(views::viewPart(name),
                              item->isChecked() ? views::viewCondition(name, CurrentYear) : QString());
    ApplyFilter();
}

void TMainFrm::N9Click()
{
    viewItemChosen(N9);
}

void TMainFrm::N24Click()
{
    viewItemChosen(N24);
}

void TMainFrm::N44Click()
{
    viewItemChosen(N44);
}

void TMainFrm::N45Click()
{
    viewItemChosen(N45);
}

void TMainFrm::N42Click()
{
    viewItemChosen(N42);
}

void TMainFrm::N43Click()
{
    viewItemChosen(N43);
}

void TMainFrm::N36Click()
{
    viewItemChosen(N36);
}

void TMainFrm::N41Click()
{
    viewItemChosen(N41);
}

QColor TMainFrm::MainGridGetCellParams(int row) const
{
    const rt::Dataset* orgs = DBMod ? DBMod->myOrgs : nullptr;
    if (!orgs || !orgs->isOpen())
        return {};
    const auto at = [&](const QString& column) { return orgs->value(row, orgs->columnIndex(column)); };
    return views::overdueColour({at(u"date_nomenclature"_s), at(u"date_description"_s),
                                 at(u"year_description_ls"_s), at(u"date_movement"_s),
                                 at(u"year_transfer_ls"_s), at(u"store_years"_s)},
                                CurrentYear);
}

void TMainFrm::N28Click()
{
    // An empty list has no organisation to schedule a check for.
    const rt::Dataset* orgs = DBMod->myOrgs;
    if (!orgs->isOpen() || orgs->currentRow() < 0 || !ReadCardRowAfresh())
        return;
    const QString caption = rt::asText(orgs->value(u"shortname"_s));
    // The new check is pending in the list when the card turns to "Мероприятия".
    DBMod->AddCheck();
    OrgFrm->ShowCard(caption, TOrgFrm::PageEvents);
}
