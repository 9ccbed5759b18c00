#include "Commands.h"
#include "backup/CommandSupport.h"

#include "data/exchange/RegisterImport.h"
#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"

#include <QFileInfo>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

void printPlan(const exchange::ImportPlan& plan)
{
    QTextStream out(stdout);
    out << u"Новых организаций: %1\n"_s.arg(plan.newOrganisations)
        << u"Обновляемых организаций: %1\n"_s.arg(plan.updatedOrganisations)
        << u"Новых отраслей и подотраслей: %1\n"_s.arg(plan.newBranches)
        << u"Новых кураторов: %1\n"_s.arg(plan.newSupervisors);
    for (auto it = plan.detailRows.cbegin(); it != plan.detailRows.cend(); ++it)
        out << u"Строк в таблице %1: %2\n"_s.arg(it.key()).arg(it.value());
}

} // namespace

int importRegister(const QStringList& args)
{
    QStringList rest = args;
    const bool dryRun = rest.removeAll(u"--dry-run"_s) > 0;
    if (rest.size() != 2)
        return support::usage(u"import [--dry-run] DB FILE.xlsx|RECORDS.zip|FOLDER"_s);
    const QString& source = rest[1];
    const QFileInfo info(source);
    if (!info.isDir() && info.suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) != 0 &&
        info.suffix().compare(u"zip"_s, Qt::CaseInsensitive) != 0) {
        QTextStream(stderr)
            << u"%1: получить данные можно из книги .xlsx, архива записей EAC-CPF .zip или папки с ними\n"_s
                   .arg(source);
        return 2;
    }
    try {
        rt::Connection db;
        support::openExisting(db, rest[0]);
        exchange::RegisterImport import(db);
        const exchange::ImportPlan plan = import.check(source);
        if (!plan.problems.isEmpty()) {
            QTextStream err(stderr);
            for (const exchange::ImportProblem& p : plan.problems)
                err << exchange::problemText(p) << u'\n';
            err << u"Строк, которые нельзя принять: %1. Данные не получены.\n"_s.arg(plan.problems.size());
            return 1;
        }
        printPlan(plan);
        if (dryRun)
            return 0;
        import.run();
        QTextStream(stdout) << u"Данные получены.\n"_s;
        return 0;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

} // namespace admin
