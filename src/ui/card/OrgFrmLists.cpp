// The card's detail lists placed on their pages (the documents and losses on
// "Документы", the checks and seminars on "Мероприятия", the renamings above
// the history memo), and the whole card shown for reading only.
#include "ui/card/OrgFrmUnit.h"

#include "ui/card/OrgDocsLists.h"
#include "ui/card/OrgEventsLists.h"
#include "ui/card/OrgNamesList.h"

#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBEdit.h"
#include "ui/common/FormTable.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QGridLayout>

void TOrgFrm::showReadOnly(bool readOnly)
{
    // The card's own fields: texts, numbers and dates keep their text to read
    // and copy; code lists, look-ups, check boxes and the ellipsis buttons
    // only display, as the main window's details do.
    for (const ui::FormField& field : form_->description().fields) {
        QWidget* control = form_->widget(field.control);
        const bool fixed = readOnly || field.readOnly;
        if (auto* edit = qobject_cast<rt::DBEdit*>(control)) {
            edit->setReadOnly(fixed);
            if (field.ellipsis)
                edit->editButton()->setEnabled(!readOnly);
        } else if (auto* date = qobject_cast<rt::DBDateEdit*>(control)) {
            date->setReadOnly(fixed);
        } else if (auto* memo = qobject_cast<rt::DBMemo*>(control)) {
            memo->setReadOnly(fixed);
        } else if (auto* number = qobject_cast<QAbstractSpinBox*>(control)) {
            number->setReadOnly(fixed);
        } else if (control) {
            control->setEnabled(!readOnly);
        }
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
