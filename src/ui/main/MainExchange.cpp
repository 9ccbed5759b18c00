// Exchange with other archival systems: the organisations of the list as
// shown, sent as EAC-CPF records, or the whole register as a workbook.
#include "ui/main/Main.h"

#include "data/exchange/EacExport.h"
#include "data/exchange/RegisterWorkbook.h"
#include "reports/DBMod.h"
#include "runtime/db/Dataset.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ProgressDisplay.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QList<qlonglong> TMainFrm::ShownOrganisationIds() const
{
    rt::Dataset* orgs = DBMod->myOrgs;
    const int key = orgs->columnIndex(u"id"_s);
    QList<qlonglong> ids;
    ids.reserve(orgs->recordCount());
    for (int row = 0; row < orgs->recordCount(); ++row)
        ids.append(rt::asInt(orgs->value(row, key)));
    return ids;
}

void TMainFrm::N13Click()
{
    rt::Dialogs::SaveFileRequest request;
    request.title = u"Отправить данные"_s;
    request.filter = u"Записи EAC-CPF в архиве zip|*.zip|Книга со всем реестром|*.xlsx"_s;
    request.defaultSuffix = u"zip"_s;
    request.proposedName = u"Организации_EAC-CPF"_s;
    request.directory = DocumentsFolder();
    request.helpContext = 1300;
    const QString fileName = rt::Dialogs::saveFileName(this, request);
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) == 0) {
        int organisations = 0;
        {
            rt::ProgressDisplay progress(this, u"Отправка данных"_s, u"строк"_s);
            organisations = exchange::exportRegisterWorkbook(DBMod->myServer, fileName, &progress);
        }
        rt::Dialogs::message(
            this, u"Отправить данные"_s,
            u"Реестр (организаций: %1) сохранён в книге %2"_s.arg(organisations).arg(fileName),
            rt::MsgIcon::Information, rt::MsgButton::Ok);
        return;
    }
    exchange::EacExportOptions options;
    options.ids = ShownOrganisationIds();
    if (options.ids.isEmpty()) {
        rt::Dialogs::message(this, u"Отправить данные"_s, u"В списке нет организаций: отправлять нечего."_s,
                             rt::MsgIcon::Information, rt::MsgButton::Ok);
        return;
    }
    int records = 0;
    {
        rt::ProgressDisplay progress(this, u"Отправка данных"_s, u"организаций"_s);
        options.progress = &progress;
        records = exchange::exportEacArchive(DBMod->myServer, fileName, options);
    }
    rt::Dialogs::message(this, u"Отправить данные"_s,
                         u"Записей EAC-CPF: %1. Они сохранены в файле %2"_s.arg(records).arg(fileName),
                         rt::MsgIcon::Information, rt::MsgButton::Ok);
}
