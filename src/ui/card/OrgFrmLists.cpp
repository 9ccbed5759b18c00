// The card's detail lists placed on their pages: the documents and losses on
// "Документы", the checks and seminars on "Мероприятия", the renamings above
// the history memo.
#include "ui/card/OrgFrmUnit.h"

#include "ui/card/OrgDocsLists.h"
#include "ui/card/OrgEventsLists.h"
#include "ui/card/OrgNamesList.h"

#include <QGridLayout>

void TOrgFrm::createDetailLists()
{
    DocsLists = new TOrgDocsLists(TabSheet2);
    qobject_cast<QGridLayout*>(TabSheet2->layout())->addWidget(DocsLists, 0, 0);
    EventsLists = new TOrgEventsLists(TabSheet4);
    qobject_cast<QGridLayout*>(TabSheet4->layout())->addWidget(EventsLists, 0, 0);
    NamesList = new TOrgNamesList(NamesPlace);
    qobject_cast<QGridLayout*>(NamesPlace->layout())->addWidget(NamesList, 0, 0);
}
