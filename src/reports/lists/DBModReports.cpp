// Reports of the data module that fill a new one-sheet workbook: the export of
// the organisation list as shown, and the list of losses by sub-branch.
#include "reports/DBMod.h"
#include "reports/spreadsheet/ReportSheet.h"
#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/core/Progress.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace {

// A stored date (yyyy-mm-dd text, possibly with a time) goes to the sheet as a
// date; anything else as the dataset holds it.
QVariant asDateCell(const QVariant& v)
{
    if (rt::storageClass(v) == rt::StorageClass::Text) {
        const QDate d = QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
        if (d.isValid())
            return d;
    }
    return v;
}

// Names the sheet and sets its column widths.
void startSheet(reports::SpreadsheetSheet& sheet, const QString& name, const QList<int>& widths)
{
    sheet.setName(name);
    for (int c = 0; c < widths.size(); ++c)
        sheet.setColumnWidth(c + 1, widths[c]);
}

void writeTitles(reports::SpreadsheetSheet& sheet, const QStringList& titles)
{
    for (int c = 0; c < titles.size(); ++c)
        sheet.setCell(1, c + 1, titles[c]);
}

} // namespace

bool TDBMod::ExportOrgList(rt::Progress* progress, QString* cause)
{
    try {
        reports::Spreadsheet excel;
        excel.setVisible(false);
        excel.workbooksAdd(reports::Spreadsheet::kWorksheetTemplate);
        reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
        startSheet(sheet, u"Список организаций"_s, {15, 65, 18, 18, 18, 18, 20});
        sheet.setRowBold(1);
        writeTitles(sheet, {u"Код"_s, u"Наименование"_s, u"Дата описания УПР"_s, u"Дата описания ЛС"_s,
                            u"Дата передачи УПР"_s, u"Дата передачи ЛС"_s, u"Дата след. проверки"_s});
        // Long names wrap within their column instead of running off the page.
        sheet.setWrapText(2);
        reports::printAsList(sheet, 1, 7);

        const int code = myOrgs->columnIndex(u"code"_s);
        const int name = myOrgs->columnIndex(u"shortname"_s);
        const int typed[] = {
            myOrgs->columnIndex(u"date_description"_s), myOrgs->columnIndex(u"year_description_ls"_s),
            myOrgs->columnIndex(u"date_movement"_s), myOrgs->columnIndex(u"year_transfer_ls"_s)};
        const int nextcheck = myOrgs->columnIndex(u"nextcheck"_s);

        // The list stays bound to the main window's grid and ends on the last
        // organisation. Nothing is drawn while the export runs, so the bound
        // controls (and the detail lists) are told of the move once, at the
        // end, instead of at every row.
        rt::DisabledSource quiet(*srcOrgs);
        myOrgs->first();
        const int count = myOrgs->recordCount();
        // The rows go into the file as they are read from the list, so a long
        // list is never copied whole into the workbook.
        if (count > 0)
            sheet.streamRows(2, count + 1, 7, [&](int r) {
                if (myOrgs->eof())
                    return; // fewer rows than counted: another program deleted some meanwhile
                rt::advance(progress, r - 2, count);
                sheet.setCell(r, 1, rt::asText(myOrgs->value(code)));
                sheet.setCell(r, 2, rt::asText(myOrgs->value(name)));
                for (int i = 0; i < 4; ++i)
                    sheet.setCell(r, 3 + i, myOrgs->value(typed[i]));
                sheet.setCell(r, 7, asDateCell(myOrgs->value(nextcheck)));
                myOrgs->next();
            });

        excel.setVisible(true);
        reports::tellCutTexts(excel, u"Экспорт данных"_s);
        return true;
    } catch (const std::exception&) {
        // The caller reports the failure with its own message, the cause
        // under it.
        if (cause)
            *cause = rt::errorText(std::current_exception());
        return false;
    }
}

void TDBMod::ReportLosses()
{
    // Within a sub-branch in the order the losses were entered (by their row
    // key, whatever the register calls it): the engines give equals in
    // orders of their own.
    QString key = myLosses->keyColumn();
    key = u'"' + key.replace(u'"', u"\"\""_s) + u'"';
    rt::Statement query(myServer,
                        u"SELECT code, shortname, subbranch, count, date1, date2, caption, reason, action "
                        u"FROM losses, organisations WHERE organisations.id = losses.org_id "
                        u"ORDER BY subbranch NULLS FIRST, losses."_s +
                            key);
    if (!query.step()) {
        rt::Dialogs::message(nullptr, u"Список утрат"_s, u"Утрат не обнаружено"_s, rt::MsgIcon::Information,
                             rt::MsgButton::Ok);
        return;
    }
    try {
        reports::Spreadsheet excel;
        excel.setVisible(false);
        excel.workbooksAdd(reports::Spreadsheet::kWorksheetTemplate);
        reports::SpreadsheetSheet sheet = excel.worksheet(1, 1);
        startSheet(sheet, u"Утраты"_s, {10, 30, 10, 10, 10, 35, 25});
        for (int c : {2, 6, 7})
            sheet.setWrapText(c);
        writeTitles(sheet, {u"Код"_s, u"Организация"_s, u"Кол-во ед. хр."_s, u"Начальная дата"_s,
                            u"Конечная дата"_s, u"Заголовки дел"_s, u"Причина утраты"_s});
        reports::printAsList(sheet, 1, 7);

        int r = 2;
        quint16 previous = 0;
        do {
            const quint16 subbranch = quint16(rt::asInt(query.value(2)));
            if (subbranch != previous) {
                previous = subbranch;
                sheet.setCell(r, 1, GetBranchTitle(subbranch));
                ++r;
            }
            // code, shortname, then count .. caption; reason always as text.
            sheet.setCell(r, 1, query.value(0));
            sheet.setCell(r, 2, query.value(1));
            for (int c = 3; c <= 6; ++c)
                sheet.setCell(r, c, query.value(c));
            sheet.setCell(r, 7, rt::asText(query.value(7)));
            ++r;
        } while (query.step());

        excel.setVisible(true);
        reports::tellCutTexts(excel, u"Список утрат"_s);
    } catch (const std::exception&) {
        // The losses list reports nothing when the spreadsheet fails: whatever
        // was written stays unshown, and the query is released below.
    }
}
