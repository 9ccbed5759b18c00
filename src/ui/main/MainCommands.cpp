// Commands of the main window that hand over to the data module: the list
// export, the reports and the backup copy.
#include "ui/main/Main.h"

#include "reports/DBMod.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/ui/ProgressDisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

void TMainFrm::N22Click()
{
    bool ok = false;
    QString cause;
    {
        rt::ProgressDisplay progress(this, u"Экспорт списка организаций"_s, u"организаций"_s);
        ok = DBMod->ExportOrgList(&progress, &cause);
    }
    if (ok)
        return;
    QString text = u"Во время передачи данных произошла ошибка"_s;
    if (!cause.isEmpty())
        text += u".\n\n"_s + rt::withFullStop(cause);
    rt::Dialogs::message(this, u"Экспорт данных"_s, text, rt::MsgIcon::Information, rt::MsgButton::Ok);
}

void TMainFrm::N23Click()
{
    DBMod->ReportLosses();
}

// Both reports leave the list showing every organisation (also when they
// fail after taking it over); the count follows it.
void TMainFrm::N18Click()
{
    const auto recount = qScopeGuard([this] { ShowOrgCount(); });
    rt::ProgressDisplay progress(this, u"Список по отраслям"_s, u"организаций"_s);
    DBMod->ReportBranchList(&progress);
}

void TMainFrm::N15Click()
{
    const auto recount = qScopeGuard([this] { ShowOrgCount(); });
    rt::ProgressDisplay progress(this, u"Сводный паспорт"_s, u"наборов организаций"_s);
    DBMod->ReportSummary(&progress);
}

QString TMainFrm::DocumentsFolder()
{
    // The user's documents folder, as a new user expects the save dialog to
    // start; the home folder when there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TMainFrm::miBackupClick()
{
    rt::Dialogs::SaveFileRequest request;
    request.title = u"Выберите папку для сохранения резервной копии"_s;
    request.filter = u"Файлы SQL|*.sql"_s;
    request.defaultSuffix = u"sql"_s;
    request.proposedName = u"Копия_Тальвен"_s;
    request.confirmOverwrite = false;
    request.directory = DocumentsFolder();
    request.helpContext = 1170;
    const QString fileName = rt::Dialogs::saveFileName(this, request);
    if (fileName.isEmpty())
        return;
    {
        rt::ProgressDisplay progress(this, u"Создание резервной копии"_s);
        DBMod->myTalven.WriteBackup(fileName, &progress);
    }
    rt::Dialogs::message(this, u"Резервная копия успешно создана"_s,
                         u"Резервная копия данных сохранена в файле "_s + fileName, rt::MsgIcon::Information,
                         rt::MsgButton::Ok);
}
