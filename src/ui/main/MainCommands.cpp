// Commands of the main window that hand over to the data module: the list
// export, the reports and the backup copy.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

void TMainFrm::N22Click()
{
    if (!DBMod->ExportOrgList())
        rt::Dialogs::message(this, u"Экспорт данных"_s, u"Во время передачи данных произошла ошибка"_s,
                             rt::MsgIcon::Information, rt::MsgButton::Ok);
}

void TMainFrm::N23Click()
{
    DBMod->ReportLosses();
}

namespace {

// The wait cursor while a report reads the whole register.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void TMainFrm::N18Click()
{
    BusyCursor busy;
    DBMod->ReportBranchList();
}

void TMainFrm::N15Click()
{
    BusyCursor busy;
    DBMod->ReportSummary();
}

void TMainFrm::miBackupClick()
{
    rt::Dialogs::SaveFileRequest request;
    request.title = u"Выберите папку для сохранения резервной копии"_s;
    request.filter = u"Файлы SQL|*.sql"_s;
    request.defaultSuffix = u"sql"_s;
    request.proposedName = u"Копия_Тальвен"_s;
    request.confirmOverwrite = false;
    const QString fileName = rt::Dialogs::saveFileName(this, request);
    if (fileName.isEmpty())
        return;
    DBMod->myTalven.WriteBackup(fileName);
    rt::Dialogs::message(this, u"Резервная копия успешно создана"_s,
                         u"Резервная копия данных сохранена в файле "_s + fileName, rt::MsgIcon::Information,
                         rt::MsgButton::Ok);
}
