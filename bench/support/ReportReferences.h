#pragma once

// The bare references of the two template reports, shared by the reports
// benchmark and the growth table:
// - the summary passport's figures by aggregate SQL, one statement per set
//   (the organisation figures and the per-type document figures of the set);
// - the list by branches as the report's ordered query read by a plain
//   cursor, each row written at once by libxlsxwriter in its constant-memory
//   mode (the same cells: headings bold, codes, names and labels as text).

#include "reports/DBMod.h"
#include "reports/branchlist/FormLabel.h"
#include "reports/summary/SummaryRun.h"

#include <QHash>

#include <xlsxwriter.h>

#include <string>

namespace bench {

inline qint64 summaryAggregates(rt::Connection& db)
{
    // A server sums no truth values: the count of the organisations that
    // keep records is the sum of a 1 for each.
    const bool server = db.kind() == rt::Connection::Kind::Server;
    const QString keeps =
        server ? QStringLiteral("CASE WHEN storage > 0 THEN 1 ELSE 0 END") : QStringLiteral("storage > 0");
    const QString keepsJoined = server ? QStringLiteral("CASE WHEN o.storage > 0 THEN 1 ELSE 0 END")
                                       : QStringLiteral("o.storage > 0");
    qint64 sink = 0;
    for (const QString& condition : reports::summaryConditions()) {
        const QString where = condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition;
        rt::Statement st(
            db, QStringLiteral("SELECT NULL, count(*), count(date_nomenclature), count(date_instruction), "
                               "sum(%1), sum(arch_staff), count(date_movement), NULL, NULL, "
                               "NULL, NULL, NULL FROM organisations")
                        .arg(keeps) +
                    where +
                    QStringLiteral(
                        " UNION ALL SELECT d.doctype, count(*), sum(%1), sum(o.arch_staff), "
                        "sum(d.total), min(d.date_s), max(d.date_e), sum(d.epmk_total), "
                        "min(d.epmk_date_s), max(d.epmk_date_e), sum(d.stored_overdue), "
                        "sum(d.units_per_year) FROM documents d JOIN organisations o ON d.org_id = o.id")
                        .arg(keepsJoined) +
                    where + QStringLiteral(" GROUP BY d.doctype"));
        while (st.step())
            for (int c = 1; c < 12; ++c)
                sink += st.int64(c);
    }
    return sink;
}

// A workbook for the list by branches laid out as its template: one sheet,
// the template's widths, wrapped names, the heading row repeated, A4; bold
// receives the headings' format.
inline lxw_workbook* branchListWorkbook(const QString& path, bool constantMemory, lxw_format*& bold)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Список организаций");
    bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);
    worksheet_set_column(ws, 0, 0, 2, nullptr);
    worksheet_set_column(ws, 1, 1, 13, nullptr);
    worksheet_set_column(ws, 2, 2, 63, wrap);
    worksheet_set_column(ws, 3, 3, 12, nullptr);
    worksheet_repeat_rows(ws, 3, 3);
    worksheet_set_paper(ws, 9);
    return wb;
}

// The report's ordered query, streamed into a workbook at path; the number
// of organisation rows written, -1 when libxlsxwriter failed.
inline long long branchListStreamed(TDBMod& m, const QString& path)
{
    lxw_format* bold = nullptr;
    lxw_workbook* wb = branchListWorkbook(path, true, bold);
    lxw_worksheet* ws = workbook_get_worksheet_by_name(wb, "Список организаций");
    worksheet_write_string(ws, 0, 1, "Список организаций — источников комплектования по отраслям", bold);
    worksheet_write_string(ws, 1, 1, "Архив:", nullptr);
    worksheet_write_string(ws, 2, 1, "Дата:", nullptr);
    worksheet_write_string(ws, 3, 1, "Код", bold);
    worksheet_write_string(ws, 3, 2, "Наименование", bold);
    worksheet_write_string(ws, 3, 3, "Форма приема", bold);

    rt::Statement st(m.myServer,
                     QStringLiteral("SELECT id, code, shortname, form_recieve, branch, subbranch FROM "
                                    "organisations ORDER BY CAST(branch AS INTEGER), CAST(subbranch AS "
                                    "INTEGER), CAST(num AS INTEGER)"));
    QHash<qlonglong, std::string> titles;
    auto title = [&](qlonglong id) -> const std::string& {
        auto it = titles.find(id);
        if (it == titles.end())
            it = titles.insert(id, m.GetBranchTitle(quint16(id)).toStdString());
        return *it;
    };
    lxw_row_t r = 4;
    qlonglong pb = 0, ps = 0;
    long long rows = 0;
    while (st.step()) {
        const qlonglong b = st.int64(4), s = st.int64(5);
        if (b != pb) {
            pb = b;
            worksheet_write_string(ws, r++, 1, title(b).c_str(), bold);
        }
        if (s != ps) {
            ps = s;
            worksheet_write_string(ws, r++, 1, title(s).c_str(), bold);
        }
        worksheet_write_string(ws, r, 1, st.text(1).toStdString().c_str(), nullptr);
        worksheet_write_string(ws, r, 2, st.text(2).toStdString().c_str(), nullptr);
        worksheet_write_string(ws, r, 3, reports::formOfReceiptLabel(st.value(3)).toStdString().c_str(),
                               nullptr);
        ++r;
        ++rows;
    }
    return workbook_close(wb) == LXW_NO_ERROR ? rows : -1;
}

} // namespace bench
