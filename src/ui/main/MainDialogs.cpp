// Commands of the main window that show the supervisors and parameters
// dialogs and the charts window.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "ui/card/ChangeLogFrmUnit.h"
#include "ui/card/SetupFrmUnit.h"
#include "ui/card/VisorFrmUnit.h"
#include "ui/main/ChartFrmUnit.h"

using namespace Qt::Literals::StringLiterals;

void TMainFrm::N25Click()
{
    // The supervisor drop-down of this window keeps the names read at start.
    rt::Dialogs::execModal(VisorFrm);
}

void TMainFrm::N27Click()
{
    if (rt::Dialogs::execModal(SetupFrm) == TSetupFrm::ResultOk)
        DBMod->DefaultProfile = quint8(SetupFrm->SelectedProfile());
}

void TMainFrm::N40Click()
{
    // A new window for each showing: nothing carries over to the next.
    TChartFrm chart(this);
    rt::Dialogs::execModal(&chart);
}

void TMainFrm::miChangeLogClick()
{
    if (!DBMod->HasChangeLog) {
        rt::Dialogs::message(this, u"Журнал изменений"_s, NoChangeLogNote(), rt::MsgIcon::Information,
                             rt::MsgButton::Ok, 1220);
        return;
    }
    TChangeLogFrm log(this, QVariant(), QString());
    rt::Dialogs::execModal(&log);
    // An organisation stored again counts.
    ShowOrgCount();
}
