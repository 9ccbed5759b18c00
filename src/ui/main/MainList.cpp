// The main window's start-up and its list commands: card, new organisation,
// delete, details panel, tree visibility, exit.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ProgressDisplay.h"
#include "runtime/ui/StatusNote.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/card/OrgFrmUnit.h"
#include "ui/main/BranchFrmUnit.h"
#include "ui/main/FilterParts.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

void TMainFrm::FormShow()
{
    bindControls();
    if (DBMod->ConnectFailed) {
        QString text = u"Не удается подключиться к базе данных, дальнейшая работа невозможна!"_s;
        if (!DBMod->ConnectProblem.isEmpty())
            text += u"\n\n"_s + DBMod->ConnectProblem;
        rt::Dialogs::message(this, u"Внимание"_s, text, rt::MsgIcon::Error, rt::MsgButton::Ok);
        close();
        return;
    }
    FillBranchTree(tvNavTree);

    cbVisors->clear();
    cbVisors->addItems(DBMod->GetVisorNames());
    cbVisors->insertItem(0, u"Все"_s);
    cbVisors->setCurrentIndex(0);

    {
        // Opening a large register takes a moment.
        rt::BusyCursor busy;
        QElapsedTimer clock;
        clock.start();
        DBMod->myOrgs->open();
        noteRun(clock.elapsed());
    }
    ShowOrgCount();
    FilterParts = std::make_unique<FilterPartList>();
    if (DBMod->ReadOnly)
        ShowReadOnly();
    else if (!DBMod->HasChangeLog)
        // Said once, for a while, beside the count.
        stbNote->add(NoChangeLogNote(), NoteMs);
    QueueAutoBackup();
}

QString TMainFrm::NoChangeLogNote()
{
    return u"Журнал изменений не ведётся (talven-admin upgrade)"_s;
}

QList<QAction*> TMainFrm::WritingCommands() const
{
    return {N6, N28, N29, N10, N11, N12, N26, N25, N27, N16};
}

void TMainFrm::ShowReadOnly()
{
    for (QAction* command : WritingCommands())
        command->setEnabled(false);
    SpeedButton1->setEnabled(false);
    SetStatusPanel(1, u"Только чтение"_s);
    const QString text =
        DBMod->ReadOnlyReason.isEmpty()
            ? u"Реестр открыт только для чтения: файл базы данных или его папка недоступны для "
              u"записи. Смотреть записи и составлять отчёты можно, изменения сохранить нельзя."_s
            : u"Реестр открыт только для чтения: %1. Смотреть записи и составлять отчёты можно; чтобы "
              u"сохранять изменения, выполните talven-admin upgrade."_s.arg(DBMod->ReadOnlyReason);
    rt::Dialogs::message(this, u"Только чтение"_s, text, rt::MsgIcon::Information, rt::MsgButton::Ok);
}

void TMainFrm::ShowOrgCount()
{
    const rt::Dataset* orgs = DBMod->myOrgs;
    const int count = orgs->isOpen() ? orgs->recordCount() : 0;
    statusPanels_[0]->setText(u"Организаций: "_s + QString::number(count));
}

void TMainFrm::MainGridDblClick()
{
    N20Click();
}

void TMainFrm::N20Click()
{
    // An empty list has no organisation to show: the card stays closed.
    const rt::Dataset* orgs = DBMod->myOrgs;
    if (!orgs->isOpen() || orgs->currentRow() < 0 || !ReadCardRowAfresh())
        return;
    OrgFrm->ShowCard(rt::asText(orgs->value(u"shortname"_s)), TOrgFrm::PageCommon);
}

void TMainFrm::N6Click()
{
    const QTreeWidgetItem* node = selectedNode();
    if (NodeLevel(node) == 2) {
        // The code prefix is the sub-branch's code text read from the table;
        // for codes below 100 it is the first five characters of the label.
        const quint16 subbranch = NodeNumber(node);
        DBMod->NewOrganisation(NodeNumber(node->parent()), subbranch, DBMod->GetBranchCode(subbranch));
    } else {
        DBMod->NewOrganisation(0, 0, QString());
    }
    OrgFrm->ShowCard(TOrgFrm::NewOrganisationCaption());
    // The row may be stored however the card closed (leaving the first tab,
    // the title-bar button): the count follows in every case.
    ShowOrgCount();
}

void TMainFrm::SpeedButton1Click()
{
    N6Click();
}

void TMainFrm::N29Click()
{
    rt::Dataset* orgs = DBMod->myOrgs;
    if (!orgs->isOpen() || orgs->isEmpty())
        return;
    if (rt::Dialogs::message(this, u"Удаление"_s, u"Действительно хотите удалить запись?"_s,
                             rt::MsgIcon::Warning, rt::MsgButton::Yes | rt::MsgButton::No,
                             1190) != rt::MsgButton::Yes)
        return;
    orgs->deleteRecord();
    ShowOrgCount();
}

void TMainFrm::N31Click()
{
    gbDetails->setVisible(N31->isChecked());
}

void TMainFrm::N19Click()
{
    tvNavTree->setVisible(N19->isChecked());
}

void TMainFrm::N8Click()
{
    close();
}
