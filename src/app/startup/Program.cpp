#include "app/startup/Program.h"

#include "app/startup/ServerPassword.h"

#include "reports/DBMod.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "ui/card/AddressFormUnit.h"
#include "ui/card/OrgFrmUnit.h"
#include "ui/card/SetupFrmUnit.h"
#include "ui/card/VisorFrmUnit.h"
#include "ui/common/Conflicts.h"
#include "ui/main/BranchFrmUnit.h"
#include "ui/main/Main.h"
#include "ui/main/SPHTMLHelp.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

Program::Program()
{
    // [help adapter] Loads before any window exists.
    SPHTMLHelpStartUp();
    TakeCurrentYear();
    rt::Dialogs::setApplicationTitle(u"Тальвен"_s);
    // A statement waiting for another program's lock shows a busy cursor;
    // a row another program changed first is asked about.
    ui::installSharingAnswers();
    // Drop-downs are named by their labels on the accessibility bus too.
    rt::installAccessibleInterfaces();

    // The first window created is the application's main window.
    MainFrm = new TMainFrm;
    // The card window: its year edits already need CurrentYear.
    OrgFrm = new TOrgFrm(MainFrm);
    // A server that wants a password libpq finds nowhere asks for it in a box.
    DBMod = new TDBMod(nullptr, app::askServerPassword);
    // The address dialog reads its town and district lists here.
    AddressForm = new TAddressForm(MainFrm);
    BranchFrm = new TBranchFrm(MainFrm);
    // [TVisorFrm] The supervisors dialog.
    VisorFrm = new TVisorFrm(MainFrm);
    // [TSetupFrm] The parameters dialog (reads the settings file).
    SetupFrm = new TSetupFrm(MainFrm);
}

Program::~Program()
{
    // [TSetupFrm], [TVisorFrm] go first.
    delete SetupFrm;
    SetupFrm = nullptr;
    delete VisorFrm;
    VisorFrm = nullptr;
    delete BranchFrm;
    BranchFrm = nullptr;
    delete AddressForm;
    AddressForm = nullptr;
    // The card is bound to the data module's sources too.
    delete OrgFrm;
    OrgFrm = nullptr;
    // The main window's controls are bound to the data module's sources: the
    // window goes before the module whose datasets it shows.
    delete MainFrm;
    MainFrm = nullptr;
    delete DBMod;
    DBMod = nullptr;
    // [help adapter] Closes its windows and unloads here.
    SPHTMLHelpShutDown();
}

int Program::run()
{
    // Closing the main window (Выход, its close box, a failed start) ends the loop.
    QApplication::setQuitOnLastWindowClosed(true);
    MainFrm->show();
    return QApplication::exec();
}
