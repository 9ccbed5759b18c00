// Commands of the main window's "Справка" menu.
#include "ui/main/Main.h"

#include "runtime/help/HelpSystem.h"
#include "runtime/ui/Dialogs.h"
#include "ui/main/AboutFrmUnit.h"

void TMainFrm::N4Click()
{
    rt::HelpSystem::contextHelp(this, 1000);
}

void TMainFrm::N5Click()
{
    // A new dialog for each showing, destroyed when it closes.
    TAboutFrm about(this);
    rt::Dialogs::execModal(&about);
}
