// The summary passport: counts and sums over eight sets of organisations,
// filled into a copy of summary.xlsx.
#include "reports/DBMod.h"
#include "reports/summary/SummaryRun.h"
#include "runtime/core/Progress.h"
#include "runtime/ui/Dialogs.h"

#include <QDate>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kShownOutOfRange = 10;

// The calendar year now, not the start-up year.
int yearNow()
{
    return QDate::currentDate().year();
}

} // namespace

void TDBMod::ReportSummary(rt::Progress* progress)
{
    reports::Spreadsheet excel;
    excel.setVisible(false);
    const QString templatePath = reports::Spreadsheet::templatePath(u"summary"_s);
    excel.workbooksAdd(templatePath);
    // Checked before the list is touched: the figures go to three sheets.
    if (excel.workbook(1).sheetCount() < 3)
        throw reports::AutomationError(
            u"В шаблоне %1 должно быть не меньше трех листов"_s.arg(QDir::toNativeSeparators(templatePath)));

    const QString filter = myOrgs->filter();
    const bool docsOpen = myDocs->isOpen();
    myDocs->close();
    myOrgs->close();
    reports::SummaryRun run(excel, myServer, reports::summaryConditions());
    try {
        const QStringList& conditions = reports::summaryConditions();
        // The first set computes the figures of all eight.
        for (int N = 1; N <= conditions.size(); ++N) {
            rt::advance(progress, N - 1, conditions.size());
            FillSummarySet(run, N, conditions[N - 1]);
        }
        excel.setVisible(true);
    } catch (...) {
        // The list comes back as it was before the report.
        myOrgs->setFilter(filter);
        myOrgs->open();
        if (docsOpen)
            myDocs->open();
        throw;
    }
    myOrgs->setFilter(QString());
    myOrgs->open();
    myDocs->open();

    const QStringList& out = run.outOfRange();
    if (!out.isEmpty()) {
        QStringList shown = out.mid(0, kShownOutOfRange);
        if (out.size() > kShownOutOfRange)
            shown << u"и еще %1"_s.arg(out.size() - kShownOutOfRange);
        rt::Dialogs::message(nullptr, u"Сводный паспорт"_s,
                             u"Некоторые показатели не умещаются в счетчики отчета (от 0 до 65535 для "
                             u"организаций, от -2147483648 до 2147483647 для документов); в ячейки "
                             u"записаны их полные значения:\n"_s +
                                 shown.join(u'\n'),
                             rt::MsgIcon::Warning, rt::MsgButton::Ok);
    }
}

void TDBMod::FillSummarySet(reports::SummaryRun& run, int N, const QString& condition)
{
    if (N < 1 || N > 8)
        throw rt::Error(u"Нет набора организаций с номером %1"_s.arg(N));
    run.write(N, run.figures(condition), yearNow());
}
