#pragma once

// The organisation list export's cells written by libxlsxwriter, the yardstick
// of the export benchmarks: column widths, a bold title row, codes and names as
// text, four integer columns that may be empty, one date column. The cells are
// read from the list as the export reads them (readCells), so that a timing
// that includes readCells does the same reading of the rows as our export.

#include "runtime/db/Dataset.h"

#include <QDate>
#include <QString>

#include <xlsxwriter.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct ListCells {
    std::vector<std::string> codes, names;
    std::vector<std::optional<double>> numbers[4];
    std::vector<std::optional<QDate>> checks;
};

inline ListCells readCells(rt::Dataset& orgs)
{
    using namespace Qt::Literals::StringLiterals;
    ListCells c;
    const int code = orgs.columnIndex(u"code"_s), name = orgs.columnIndex(u"shortname"_s);
    const int typed[] = {orgs.columnIndex(u"date_description"_s), orgs.columnIndex(u"year_description_ls"_s),
                         orgs.columnIndex(u"date_movement"_s), orgs.columnIndex(u"year_transfer_ls"_s)};
    const int nextcheck = orgs.columnIndex(u"nextcheck"_s);
    const int count = orgs.recordCount();
    c.codes.reserve(size_t(count));
    c.names.reserve(size_t(count));
    for (auto& n : c.numbers)
        n.reserve(size_t(count));
    c.checks.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        c.codes.push_back(rt::asText(orgs.value(r, code)).toStdString());
        c.names.push_back(rt::asText(orgs.value(r, name)).toStdString());
        for (int i = 0; i < 4; ++i) {
            const QVariant v = orgs.value(r, typed[i]);
            c.numbers[i].push_back(v.isValid() ? std::optional<double>(rt::asDouble(v)) : std::nullopt);
        }
        const QVariant v = orgs.value(r, nextcheck);
        const QDate d = v.isValid() ? QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s) : QDate();
        c.checks.push_back(d.isValid() ? std::optional<QDate>(d) : std::nullopt);
    }
    return c;
}

// libxlsxwriter compresses at zlib's default level (6); it has no setting for it.
inline bool writeLibxlsxwriter(const ListCells& c, const QString& path, bool constantMemory)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Список организаций");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd\\.mm\\.yyyy");
    const double widths[] = {15, 65, 18, 18, 18, 18, 20};
    for (lxw_col_t col = 0; col < 7; ++col)
        worksheet_set_column(ws, col, col, widths[col], nullptr);
    worksheet_set_row(ws, 0, LXW_DEF_ROW_HEIGHT, bold);
    const char* titles[] = {"Код",
                            "Наименование",
                            "Дата описания УПР",
                            "Дата описания ЛС",
                            "Дата передачи УПР",
                            "Дата передачи ЛС",
                            "Дата след. проверки"};
    for (lxw_col_t col = 0; col < 7; ++col)
        worksheet_write_string(ws, 0, col, titles[col], bold);
    for (size_t i = 0; i < c.codes.size(); ++i) {
        const auto r = static_cast<lxw_row_t>(i + 1);
        worksheet_write_string(ws, r, 0, c.codes[i].c_str(), nullptr);
        worksheet_write_string(ws, r, 1, c.names[i].c_str(), nullptr);
        for (int k = 0; k < 4; ++k) {
            if (c.numbers[k][i])
                worksheet_write_number(ws, r, lxw_col_t(2 + k), *c.numbers[k][i], nullptr);
        }
        if (c.checks[i]) {
            const QDate d = *c.checks[i];
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws, r, 6, &dt, date);
        }
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace bench
