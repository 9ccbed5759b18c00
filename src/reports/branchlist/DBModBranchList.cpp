// The list by branches: every organisation of the register under bold
// headings for its branch and sub-branch, filled into a copy of list.xlsx.
#include "reports/DBMod.h"
#include "reports/branchlist/FormLabel.h"
#include "reports/spreadsheet/ReportSheet.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/core/Progress.h"

#include <QHash>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ordered by the numbers as numbers, also where a register made by another
// tool stores them as text; the organisations without a branch first (the
// engines differ where NULLs go unless told), equals in the order they were
// added.
const QString kSourceQuery =
    u"SELECT id, code, shortname, form_recieve, branch, subbranch FROM organisations "
    u"ORDER BY CAST(branch AS INTEGER) NULLS FIRST, CAST(subbranch AS INTEGER) NULLS FIRST, "
    u"CAST(num AS INTEGER) NULLS FIRST, id"_s;

// The organisation list taken over for the report: the grid and the detail
// lists are detached, the list runs the report's query unfiltered and in the
// query's own order. restore() puts the list back on its own query, attached
// again; the filter comes back only when the report failed (after success the
// list shows every organisation).
class BorrowedList {
public:
    BorrowedList(rt::Dataset& orgs, rt::DataSource& source)
        : orgs_(orgs), source_(source), sql_(orgs.sql()), filter_(orgs.filter()), order_(orgs.order()),
          enabled_(source.isEnabled())
    {
        source_.setEnabled(false);
        orgs_.close();
        orgs_.setSql(kSourceQuery);
        orgs_.setFilter(QString());
        // A client-side order would rearrange the query's grouping.
        orgs_.setOrder(QList<rt::OrderColumn>{});
    }

    void restore(bool succeeded)
    {
        orgs_.close();
        orgs_.setSql(sql_);
        orgs_.setFilter(succeeded ? QString() : filter_);
        orgs_.setOrder(order_);
        source_.setEnabled(enabled_);
        orgs_.open();
    }

private:
    rt::Dataset& orgs_;
    rt::DataSource& source_;
    QString sql_;
    QString filter_;
    QList<rt::OrderColumn> order_;
    bool enabled_;
};

} // namespace

void TDBMod::ReportBranchList(rt::Progress* progress)
{
    reports::Spreadsheet excel;
    excel.setVisible(true);
    excel.workbooksAdd(reports::Spreadsheet::templatePath(u"list"_s));
    reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
    sheet.setName(u"Список организаций"_s);

    BorrowedList list(*myOrgs, *srcOrgs);
    try {
        myOrgs->open();
        const int code = myOrgs->columnIndex(u"code"_s);
        const int name = myOrgs->columnIndex(u"shortname"_s);
        const int form = myOrgs->columnIndex(u"form_recieve"_s);
        const int branch = myOrgs->columnIndex(u"branch"_s);
        const int subbranch = myOrgs->columnIndex(u"subbranch"_s);

        // Titles do not change while the report runs: each is looked up once.
        QHash<qlonglong, QString> titles;
        auto title = [&](qlonglong id) -> const QString& {
            auto it = titles.find(id);
            if (it == titles.end()) {
                const bool inRange = id >= 0 && id <= std::numeric_limits<quint16>::max();
                it = titles.insert(id, inRange ? GetBranchTitle(quint16(id)) : u"Отрасль не найдена"_s);
            }
            return *it;
        };
        auto heading = [&](int row, qlonglong id) {
            sheet.setBold(row, 2);
            sheet.setCell(row, 2, title(id));
        };

        int r = 5;
        qlonglong previousBranch = 0, previousSubbranch = 0;
        const int count = myOrgs->recordCount();
        for (int i = 0; i < count; ++i) {
            rt::advance(progress, i, count);
            const qlonglong b = rt::asInt(myOrgs->value(i, branch));
            if (b != previousBranch) {
                previousBranch = b;
                heading(r++, b);
            }
            const qlonglong s = rt::asInt(myOrgs->value(i, subbranch));
            if (s != previousSubbranch) {
                previousSubbranch = s;
                heading(r++, s);
            }
            sheet.setCell(r, 2, myOrgs->value(i, code));
            sheet.setCell(r, 3, myOrgs->value(i, name));
            sheet.setCell(r, 4, reports::formOfReceiptLabel(myOrgs->value(i, form)));
            ++r;
        }
    } catch (...) {
        list.restore(false);
        throw;
    }
    // The workbook is complete: it is written while the list is read again.
    excel.showInBackground();
    list.restore(true);
    reports::tellCutTexts(excel, u"Список по отраслям"_s);
}
