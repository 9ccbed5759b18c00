// The card's detail lists placed on their pages (the documents and losses on
// "Документы", the checks and seminars on "Мероприятия", the renamings above
// the history memo), and the whole card shown for reading only.
#include "ui/card/OrgFrmUnit.h"

#include "ui/card/DetailListParts.h"
#include "ui/card/OrgDocsLists.h"
#include "ui/card/OrgEventsLists.h"
#include "ui/card/OrgNamesList.h"

#include "runtime/widgets/controls/DBEdit.h"
#include "ui/common/FormTable.h"

#include <QAction>
#include <QGridLayout>

void TOrgFrm::showReadOnly(bool readOnly)
{
    // The card's own fields: texts, numbers and dates keep their text to read
    // and copy; code lists, look-ups, check boxes and the ellipsis buttons
    // only display, as the main window's details do.
    for (const ui::FormField& field : form_->description().fields) {
        QWidget* control = form_->widget(field.control);
        if (!control)
            continue;
        // A field the form makes read-only stays so on a writable register.
        ShowControlReadOnly(control, readOnly || field.readOnly);
        if (auto* edit = qobject_cast<rt::DBEdit*>(control); edit && field.ellipsis)
            edit->editButton()->setEnabled(!readOnly);
    }
    DocsLists->showReadOnly(readOnly);
    EventsLists->showReadOnly(readOnly);
    NamesList->showReadOnly(readOnly);
}

void TOrgFrm::createDetailLists()
{
    DocsLists = new TOrgDocsLists(TabSheet2);
    qobject_cast<QGridLayout*>(TabSheet2->layout())->addWidget(DocsLists, 0, 0);
    EventsLists = new TOrgEventsLists(TabSheet4);
    qobject_cast<QGridLayout*>(TabSheet4->layout())->addWidget(EventsLists, 0, 0);
    NamesList = new TOrgNamesList(NamesPlace);
    qobject_cast<QGridLayout*>(NamesPlace->layout())->addWidget(NamesList, 0, 0);
}
