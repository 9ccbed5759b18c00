// Exchange with other archival systems: the organisations of the list as
// shown, sent as EAC-CPF records, or the whole register as a workbook; and a
// register workbook or EAC-CPF records (a zip of them or a folder) received.
#include "ui/main/Main.h"

#include "data/exchange/EacExport.h"
#include "data/exchange/RegisterImport.h"
#include "data/exchange/RegisterWorkbook.h"
#include "reports/DBMod.h"
#include "runtime/db/Dataset.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ProgressDisplay.h"
#include "ui/main/BranchFrmUnit.h"
#include "ui/main/ImportProblemsFrmUnit.h"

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

namespace {

QString planText(const exchange::ImportPlan& plan)
{
    QStringList lines{
        u"Новых организаций: %1."_s.arg(plan.newOrganisations),
        u"Организаций, которые уже есть в реестре и будут обновлены: %1."_s.arg(plan.updatedOrganisations)};
    if (plan.newBranches > 0)
        lines << u"Новых отраслей и подотраслей: %1."_s.arg(plan.newBranches);
    if (plan.newSupervisors > 0)
        lines << u"Новых кураторов: %1."_s.arg(plan.newSupervisors);
    static const std::pair<const char*, const char*> details[] = {{"documents", "документов"},
                                                                  {"losses", "утрат"},
                                                                  {"events", "проверок"},
                                                                  {"seminars", "семинаров"},
                                                                  {"names", "переименований"}};
    QStringList gained;
    for (const auto& [table, words] : details)
        if (const int n = plan.detailRows.value(QString::fromLatin1(table)); n > 0)
            gained << u"%1 %2"_s.arg(QString::fromUtf8(words)).arg(n);
    if (!gained.isEmpty())
        lines << u"Новых строк: "_s + gained.join(u", "_s) + u'.';
    return lines.join(u'\n');
}

} // namespace

void TMainFrm::N16Click()
{
    rt::Dialogs::OpenFileRequest request;
    request.title = u"Получить данные"_s;
    request.filter = u"Книга с реестром|*.xlsx|Записи EAC-CPF в архиве zip|*.zip|"
                     u"Папка с записями EAC-CPF (выберите любую запись)|*.xml"_s;
    request.directory = DocumentsFolder();
    request.helpContext = 1300;
    QString fileName = rt::Dialogs::openFileName(this, request);
    if (fileName.isEmpty())
        return;
    // One record chosen stands for the folder it is in.
    if (QFileInfo(fileName).suffix().compare(u"xml"_s, Qt::CaseInsensitive) == 0) {
        const QString folder = QFileInfo(fileName).absolutePath();
        if (rt::Dialogs::message(
                this, u"Получить данные"_s, u"Получить все записи EAC-CPF из папки %1?"_s.arg(folder),
                rt::MsgIcon::Question, rt::MsgButton::Yes | rt::MsgButton::No, 1300) != rt::MsgButton::Yes)
            return;
        fileName = folder;
    }
    exchange::RegisterImport import(DBMod->myServer);
    exchange::ImportPlan plan;
    {
        rt::ProgressDisplay progress(this, u"Проверка данных"_s, u"строк"_s);
        plan = import.check(fileName, &progress);
    }
    if (!plan.problems.isEmpty()) {
        QStringList texts;
        for (const exchange::ImportProblem& p : std::as_const(plan.problems))
            texts << exchange::problemText(p);
        TImportProblemsFrm problems(texts, this);
        rt::Dialogs::execModal(&problems);
        return;
    }
    if (rt::Dialogs::message(this, u"Получить данные"_s, planText(plan) + u"\n\nПолучить данные?"_s,
                             rt::MsgIcon::Question, rt::MsgButton::Yes | rt::MsgButton::No,
                             1300) != rt::MsgButton::Yes)
        return;
    {
        rt::ProgressDisplay progress(this, u"Получение данных"_s, u"строк"_s);
        import.run(&progress);
    }
    // New branches and supervisors, new and changed organisations.
    DBMod->myBranch->refresh();
    DBMod->myVisors->refresh();
    FillBranchTree(tvNavTree);
    refreshList();
    rt::Dialogs::message(this, u"Получить данные"_s, u"Данные получены."_s, rt::MsgIcon::Information,
                         rt::MsgButton::Ok);
}
