// The main window and the other programs working on the same register: the
// idle check for their changes, running the list again (F5 too), and reading
// a card's organisation afresh before it opens.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ProgressDisplay.h"
#include "runtime/widgets/grid/DBGrid.h"
#include "ui/common/Command.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

QString TMainFrm::ChangedNote()
{
    return u"Данные изменены другим пользователем — F5"_s;
}

void TMainFrm::noteRun(qint64 ms)
{
    lastRunMs_ = ms;
    if (!changeWatch_) {
        changeWatch_ = new QTimer(this);
        changeWatch_->setObjectName(u"changeWatch"_s);
        changeWatch_->setInterval(ChangeCheckMs);
        connect(changeWatch_, &QTimer::timeout, this,
                [this] { ui::runCommand(this, [this] { CheckForeignChanges(); }); });
        changeWatch_->start();
    }
    // What this list shows now is the register as it is.
    try {
        seenVersion_ = DBMod->myServer.changeCounter();
    } catch (const rt::DbError& e) {
        if (!rt::isBusyError(e.code()))
            throw;
        seenVersion_ = -1; // another program is writing: the next check runs the list again
    }
    SetStatusPanel(1, QString());
}

void TMainFrm::refreshList()
{
    rt::Dataset* orgs = DBMod->myOrgs;
    if (!orgs->isOpen())
        return;
    QScrollBar* vertical = MainGrid->verticalScrollBar();
    QScrollBar* horizontal = MainGrid->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    QElapsedTimer clock;
    clock.start();
    {
        rt::BusyCursor busy;
        // Branches another program added, renamed or removed show in the
        // tree, and the list's branch condition follows them.
        if (RefreshNavTree() && FilterParts && ComposeFilter() != orgs->filter())
            orgs->setFilter(ComposeFilter());
        else
            orgs->refresh();
    }
    noteRun(clock.elapsed());
    vertical->setValue(top);
    horizontal->setValue(left);
    ShowOrgCount();
}

void TMainFrm::miRefreshClick()
{
    refreshList();
}

void TMainFrm::CheckForeignChanges()
{
    const rt::Dataset* orgs = DBMod ? DBMod->myOrgs : nullptr;
    if (!orgs || !orgs->isOpen() || orgs->isEditing() || !isVisible() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return;
    qlonglong version = 0;
    try {
        version = DBMod->myServer.changeCounter();
    } catch (const rt::DbError& e) {
        // Another program is writing this very moment: the next check sees it.
        if (rt::isBusyError(e.code()))
            return;
        // Any other failure would come back at every check: it is shown
        // once and the checks stop (F5 still runs the list).
        changeWatch_->stop();
        throw;
    }
    if (version == seenVersion_)
        return;
    if (lastRunMs_ > QuickRunMs) {
        SetStatusPanel(1, ChangedNote());
        return;
    }
    refreshList();
}

bool TMainFrm::ReadCardRowAfresh()
{
    if (DBMod->ReadOrgAfresh())
        return true;
    rt::Dialogs::message(this, u"Внимание"_s, u"Эту организацию удалил другой пользователь."_s,
                         rt::MsgIcon::Warning, rt::MsgButton::Ok);
    refreshList();
    return false;
}
